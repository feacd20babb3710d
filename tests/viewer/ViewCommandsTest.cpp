// Size In and Size Out against a stand-in window: when a step is shown, when
// it leaves the fitted zoom, and that nothing is asked of an empty window.
#include <gtest/gtest.h>

#include <vector>

#include "library/TextureModel.h"
#include "viewer/ViewCommands.h"
#include "viewer/ViewedWindow.h"

namespace {

// Records what the commands ask of the window; Fitted stands for the fit
// that LeaveFit ends.
class ViewStandInWindow : public ViewedWindow {
public:
    bool ShowsTexture() const override { return Loaded; }
    const unMipmap* ShownLevel() const override {
        ++LevelAsks;
        return Loaded ? &Level : nullptr;
    }
    void Redraw() override {}
    void ShowZoomed(double factor) override { Zoomed.push_back(factor); }
    void LeaveFit() override { Fitted = false; }
    void MarkViewItems() override {}
    bool WindowMaximized() const override { return false; }
    void MaximizeWindow() override {}
    void RestoreWindow() override {}

    bool Loaded = true;
    bool Fitted = true;
    unMipmap Level;
    mutable int LevelAsks = 0;
    std::vector<double> Zoomed;  // each ShowZoomed's factor
};

struct ViewZoomCase {
    const char* name;
    bool loaded;
    int32_t side;  // of the square level on show
    double zoom;
    bool in;              // Size In, else Size Out
    double expectedZoom;  // equal to zoom: nothing is shown
    bool stillFitted;
};

const ViewZoomCase ViewZoomCases[] = {
    {"ATakenStepLeavesTheFit", true, 16, 1.0, true, 1.1, false},
    {"ATakenStepOutLeavesTheFit", true, 16, 1.0, false, 0.9, false},
    // Refused at 4096 pixels, the step taken back lands one bit higher: the
    // new zoom is shown, but the fit stays.
    {"ARefusedStepThatMovesABitKeepsTheFit", true, 512, 7.9999999999999885, true, 7.9999999999999893, true},
    // Refused below 2 pixels and taken back exactly: nothing to show.
    {"ARefusedStepThatMovesNothingShowsNothing", true, 2, 1.0, false, 1.0, true},
    {"NothingOnShowIsLeftAlone", false, 16, 1.0, true, 1.0, true},
};

TEST(ViewCommandsZoomStep, ShowsAndLeavesTheFitOnlyWhenTheStepIsTaken) {
    for (const ViewZoomCase& c : ViewZoomCases) {
        SCOPED_TRACE(c.name);
        ViewStandInWindow window;
        window.Loaded = c.loaded;
        window.Level.Width = c.side;
        window.Level.Height = c.side;
        bool showRgb = true;
        bool showAlpha = true;
        double zoom = c.zoom;
        ViewCommands commands(ViewSettings{showRgb, showAlpha, zoom}, window);

        if (c.in) commands.SizeIn();
        else commands.SizeOut();

        EXPECT_EQ(zoom, c.expectedZoom);
        EXPECT_EQ(window.Fitted, c.stillFitted);
        const std::vector<double> shown =
            c.expectedZoom == c.zoom ? std::vector<double>{} : std::vector{c.expectedZoom};
        EXPECT_EQ(window.Zoomed, shown);
        EXPECT_EQ(window.LevelAsks, c.loaded ? 1 : 0);
    }
}

}  // namespace
