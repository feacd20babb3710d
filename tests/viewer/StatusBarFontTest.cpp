// The status bar keeps the window's own font, 11 pixels high, whatever the
// desktop's default font is, and each fixed panel shows its longest text whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/StatusPanels.h"

namespace {

// A desktop whose default font is larger than the window's, as common
// desktops set it; restored afterwards.
class LargerDesktopFont {
public:
    LargerDesktopFont() : saved_(QApplication::font()) {
        QFont desktop = saved_;
        desktop.setPixelSize(13);
        QApplication::setFont(desktop);
    }
    ~LargerDesktopFont() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

struct PanelTexts {
    int panel;
    std::vector<QString> longest;
};

TEST(StatusBarFont, EachFixedPanelShowsItsLongestTextWhole) {
    const LargerDesktopFont desktop;
    TRuvOruraz window;
    window.show();
    const QList<QLabel*> panels = window.StatusBar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), StatusPanels::PanelCount);

    const PanelTexts cases[] = {
        // The widest size and format text: five-digit sides, a full palette, both flags off.
        {0, {"65535x65535 Palette (256 colors) (Draw:  Alpha= off RGB= off)", "65535x65535 A8R8G8B8 "}},
        {1, {"Error on Opening", "Wrong Format", "99999/99999"}},
    };
    for (const PanelTexts& c : cases) {
        const QLabel* label = panels[c.panel];
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 11) << c.panel;
        for (const QString& text : c.longest) {
            window.SetPanelText(c.panel, text);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width())
                << "panel " << c.panel << ": " << text.toStdString();
        }
    }
}

}  // namespace
