#pragma once
#include <functional>

class QWidget;
class TFormProperties;
struct ShownTextureFacts;

// File > Properties (Ctrl+I): the window of what the file on show says about
// itself, made at the first ask. While it is shown it follows every step,
// open and failed load, and every later stage of a picture.
class PropertiesCommand {
public:
    using FactsOnShow = std::function<const ShownTextureFacts&()>;
    // The Properties window is made a child of `parent` and kept in `form`;
    // `facts` tells what the file on show says. All must outlive this object.
    PropertiesCommand(QWidget& parent, TFormProperties*& form, FactsOnShow facts);

    void Show();
    // The facts have changed: a Properties window on show takes them in.
    void Follow();

private:
    QWidget& parent_;
    TFormProperties*& form_;
    FactsOnShow facts_;
};
