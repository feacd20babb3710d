#pragma once
#include <QStatusBar>
#include <QString>

class QLabel;

// The panels of the status bar by what they show.
namespace StatusPanel {
constexpr int Size = 0;      // size and format of the picture; 320 pixels, centred
constexpr int Position = 1;  // place in the file list, or why the load failed; 80 pixels, centred
constexpr int Timings = 2;   // path and timings, or an export's result; the remaining width, left-aligned
}  // namespace StatusPanel

// The status bar with the three panels above.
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
