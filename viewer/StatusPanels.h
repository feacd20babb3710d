#pragma once
#include <QStatusBar>
#include <QString>

class QLabel;

// The status bar: panel 0 (320 pixels, centred), panel 1 (80 pixels,
// centred) and panel 2 (the remaining width, left-aligned).
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 3;

    explicit StatusPanels(QWidget* parent = nullptr);

    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;

private:
    QLabel* panels_[PanelCount] = {};
};
