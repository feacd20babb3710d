#pragma once
#include <QStatusBar>
#include <QString>

class QLabel;

// The panels of the status bar by what they show.
namespace StatusPanel {
constexpr int Size = 0;      // size and format of the picture; 320 pixels, centred
constexpr int Position = 1;  // place in the file list, or why the load failed; 80 pixels, centred
constexpr int Timings = 2;   // path and timings, or an export's result; the remaining width, left-aligned
constexpr int Readout = 3;   // the texel under the pointer, shown only then; as wide as its longest text, centred
}  // namespace StatusPanel

// The status bar with the four panels above.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 4;

    explicit StatusPanels(QWidget* parent = nullptr);

    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // Whether the panel takes room in the bar (the readout only while it has a text).
    bool PanelShown(int panel) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void SizeReadoutPanel();

    QLabel* panels_[PanelCount] = {};
};
