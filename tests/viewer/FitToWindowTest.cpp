// F fits the level shown to the visible area and F again returns to zoom 1;
// Size In and Size Out step on from the fitted factor. Sides that are powers
// of two make the fitted factor an exact quotient of the area's sides.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/ImageComposition.h"
#include "viewer/RowImageView.h"

namespace {

class FitToWindowTest : public ShownWindowTest {
protected:
    // The scroll box's area without scroll bars, at a device pixel ratio of 1.
    QSize Area() const { return window.ScrollBox->maximumViewportSize(); }

    // The factor at which a width x height level just fits: one of the two
    // quotients, exact for sides that are powers of two.
    double ExpectedFit(int width, int height) const {
        return std::min(double(Area().width()) / width, double(Area().height()) / height);
    }

    void ExpectFitted(int width, int height, const char* name) {
        QCoreApplication::processEvents();
        const double fit = ExpectedFit(width, height);
        EXPECT_EQ(window.Zoom, fit);
        EXPECT_TRUE(window.Fitted);
        EXPECT_TRUE(window.FitToWindow1->isChecked());
        const QSize picture(int(width * fit), int(height * fit));
        EXPECT_EQ(window.Img->PictureSize(), picture);
        // One side fills the area, the other lies inside it: no scroll bars.
        EXPECT_TRUE(picture.width() == Area().width() || picture.height() == Area().height());
        EXPECT_TRUE(picture.width() <= Area().width() && picture.height() <= Area().height());
        EXPECT_FALSE(window.ScrollBox->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(window.ScrollBox->verticalScrollBar()->isVisible());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Vorel RuvOruraz [") + name + QLatin1Char('(') +
                                            QString::number(picture.width()) + QLatin1Char('x') +
                                            QString::number(picture.height()) + QStringLiteral(")]"));
    }
};

TEST_F(FitToWindowTest, ALargeLevelShrinksToTheAreaAndFAgainReturnsToOne) {
    WriteSolidDxt1(folder.File("large.paa"), 2048, 1024);
    Open(folder.File("large.paa"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.ScrollBox->horizontalScrollBar()->isVisible());

    Press(Qt::Key_F);
    ExpectFitted(2048, 1024, "large.paa");
    EXPECT_LT(window.Zoom, 1.0);

    Press(Qt::Key_F);
    EXPECT_EQ(window.Zoom, 1.0);
    EXPECT_FALSE(window.Fitted);
    EXPECT_FALSE(window.FitToWindow1->isChecked());
    EXPECT_EQ(window.Img->PictureSize(), QSize(2048, 1024));
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [large.paa]");
}

TEST_F(FitToWindowTest, ASmallLevelGrowsAndTheFitFollowsLevelsAndTheWindow) {
    std::vector<uint8_t> top(16 * 8 * 4, 255), second(8 * 4 * 4, 255);
    WriteArgb8888Levels(folder.File("small.paa"), {{16, 8, top}, {8, 4, second}});
    Open(folder.File("small.paa"));

    Press(Qt::Key_F);
    ExpectFitted(16, 8, "small.paa");
    EXPECT_GT(window.Zoom, 1.0);

    // Fitted, the next level is fitted too.
    Press(Qt::Key_PageDown);
    ExpectFitted(8, 4, "small.paa");
    Press(Qt::Key_PageUp);

    // And so is the level when the window changes size.
    window.resize(600, 400);
    QCoreApplication::processEvents();
    ExpectFitted(16, 8, "small.paa");

    // Size In steps on from the factor shown, and leaves the fit.
    const double fitted = window.Zoom;
    Press(Qt::Key_Equal);
    EXPECT_EQ(window.Zoom, ZoomStepIn(fitted, 16, 8));
    EXPECT_FALSE(window.Fitted);
    EXPECT_FALSE(window.FitToWindow1->isChecked());
    EXPECT_EQ(window.Img->PictureSize(), QSize(ZoomedSide(16, window.Zoom), ZoomedSide(8, window.Zoom)));

    // F fits again rather than returning to 1.
    Press(Qt::Key_F);
    ExpectFitted(16, 8, "small.paa");
}

}  // namespace
