#include "viewer/StatusPanels.h"

#include <QEvent>
#include <QLabel>

namespace {
constexpr int BarHeight = 22;
constexpr int SizePanelWidth = 320;
constexpr int PositionPanelWidth = 80;
// The longest readout, which sets the readout panel's width in the bar's font.
const char* const WidestReadout = "(65535, 65535) B=255 G=255 R=255 A=255";
constexpr int ReadoutMargin = 12;
// Widths in the table below that are not pixels.
constexpr int RemainingWidth = 0;
constexpr int WidthOfItsText = -1;
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
    setFixedHeight(BarHeight);
    setSizeGripEnabled(true);
    static_assert(StatusPanel::Size == 0 && StatusPanel::Position == 1 && StatusPanel::Timings == 2 &&
                  StatusPanel::Readout == PanelCount - 1);
    const int widths[PanelCount] = {SizePanelWidth, PositionPanelWidth, RemainingWidth, WidthOfItsText};
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(i == StatusPanel::Timings ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
        if (widths[i] != RemainingWidth) {
            if (widths[i] > 0) label->setFixedWidth(widths[i]);
            addWidget(label);
        } else {
            // A long path must not widen the window: the text is cut at the edge.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addWidget(label, 1);
        }
        panels_[i] = label;
    }
    SizeReadoutPanel();
    panels_[StatusPanel::Readout]->hide();
}

void StatusPanels::SizeReadoutPanel() {
    QLabel* readout = panels_[StatusPanel::Readout];
    readout->setFixedWidth(readout->fontMetrics().horizontalAdvance(QString::fromLatin1(WidestReadout)) +
                           ReadoutMargin);
}

void StatusPanels::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange && panels_[StatusPanel::Readout]) SizeReadoutPanel();
}

void StatusPanels::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= PanelCount) return;
    panels_[panel]->setText(text);
    // The readout shows only while it has a texel to show; otherwise the
    // other three panels have the bar to themselves, as without it.
    if (panel == StatusPanel::Readout) panels_[panel]->setVisible(!text.isEmpty());
}

QString StatusPanels::PanelText(int panel) const {
    return panel >= 0 && panel < PanelCount ? panels_[panel]->text() : QString();
}

bool StatusPanels::PanelShown(int panel) const {
    return panel >= 0 && panel < PanelCount && !panels_[panel]->isHidden();
}
