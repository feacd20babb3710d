#include "viewer/StatusPanels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "platform/qt/FormFont.h"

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
// The widest texts of the fixed panels: five-digit sides with a full palette
// and both display flags off, and the longer failure word.
constexpr const char* LongestSizeText = "65535x65535 Palette (256 colors) (Draw:  Alpha= off RGB= off)";
constexpr const char* LongestPositionText = "Error on Opening";
constexpr int NarrowestStretch = 50;

bool Fits(const QFont& font, const char* text, const QLabel& panel) {
    return QFontMetrics(font).horizontalAdvance(QLatin1String(text)) <= panel.contentsRect().width();
}

// The window's font, narrowed where the face standing in for MS Sans Serif
// is wider than it (DejaVu Sans is), just enough for each fixed panel to
// show its longest text whole; the character height stays.
QFont PanelFont(const QLabel& sizePanel, const QLabel& positionPanel) {
    QFont font = FormFont();
    const auto fitsBoth = [&] {
        return Fits(font, LongestSizeText, sizePanel) && Fits(font, LongestPositionText, positionPanel);
    };
    if (fitsBoth()) return font;
    // A first guess in proportion, then down in steps: glyph widths are
    // rounded, so the proportion alone can miss by a pixel.
    const QFontMetrics full(font);
    int stretch = std::min(
        positionPanel.contentsRect().width() * 100 / full.horizontalAdvance(QLatin1String(LongestPositionText)),
        sizePanel.contentsRect().width() * 100 / full.horizontalAdvance(QLatin1String(LongestSizeText)));
    for (stretch = std::clamp(stretch, NarrowestStretch, 99); stretch > NarrowestStretch; --stretch) {
        font.setStretch(stretch);
        if (fitsBoth()) break;
    }
    font.setStretch(stretch);
    return font;
}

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
    setFont(PanelFont(*panels_[StatusPanel::Size], *panels_[StatusPanel::Position]));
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
