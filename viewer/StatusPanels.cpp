#include "viewer/StatusPanels.h"

#include <QLabel>

namespace {
constexpr int BarHeight = 22;
constexpr int SizePanelWidth = 320;
constexpr int PositionPanelWidth = 80;
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
    setFixedHeight(BarHeight);
    setSizeGripEnabled(true);
    static_assert(StatusPanel::Size == 0 && StatusPanel::Position == 1 && StatusPanel::Timings == PanelCount - 1);
    const int widths[PanelCount] = {SizePanelWidth, PositionPanelWidth, 0};
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(i == StatusPanel::Timings ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
        if (widths[i] > 0) {
            label->setFixedWidth(widths[i]);
            addWidget(label);
        } else {
            // A long path must not widen the window: the text is cut at the edge.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addWidget(label, 1);
        }
        panels_[i] = label;
    }
}

void StatusPanels::SetPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < PanelCount) panels_[panel]->setText(text);
}

QString StatusPanels::PanelText(int panel) const {
    return panel >= 0 && panel < PanelCount ? panels_[panel]->text() : QString();
}
