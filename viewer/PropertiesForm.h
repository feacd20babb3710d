#pragma once
// How the Properties window reports: a texture that could not be shown says
// what failed in its status line; nothing else is shown or logged.
#include <QWidget>

class QLabel;
class QTableWidget;
struct ShownTextureFacts;

// The Properties window "FormProperties": what the file of the texture on
// show says about itself -- path, file size (for a picture, its own and the
// texture's it would make), format, each level (sides, stored size,
// compression, stored bytes / decoded bytes), the header's tag blocks in
// file order with a swatch for each colour -- or what failed. It
// knows nothing of the main window: the owner hands it the facts whenever
// the texture on show changes. It is shown beside its owner without taking
// the keyboard from it. Once it has the focus, Esc closes it (and not the
// program, as in the owner); the owner's other keys still work from it.
class TFormProperties : public QWidget {
    Q_OBJECT
public:
    // `owner`: the window it belongs to, which it stays in front of and is
    // placed beside.
    explicit TFormProperties(QWidget* owner = nullptr);
    ~TFormProperties() override;

    // Shows `facts` (as the model read them for the step).
    void ShowFacts(const ShownTextureFacts& facts);

    QLabel* PathText = nullptr;
    QLabel* FileSizeText = nullptr;
    QLabel* FormatText = nullptr;
    // "Shown", "Loading" while a picture is being prepared, or "Failed: " and
    // what failed.
    QLabel* StatusText = nullptr;
    // Level, sides, stored bytes, compression, stored / decoded; a row per level.
    QTableWidget* LevelTable = nullptr;
    // Name as stored, length, meaning; a row per tag block, in file order.
    // The meaning of a colour has a swatch, and the colour under
    // SwatchColourRole.
    QTableWidget* TagTable = nullptr;
    static constexpr int SwatchColourRole = Qt::UserRole;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PlaceBesideOwner();

    bool placedOnScreen_ = false;
};
