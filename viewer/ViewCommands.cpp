#include "viewer/ViewCommands.h"

#include <cmath>

#include "library/TextureModel.h"
#include "viewer/ImageComposition.h"

namespace {

bool StepTaken(double before, double after) { return std::fabs(after - before) > 0.05; }

}  // namespace

ViewCommands::ViewCommands(ViewSettings settings, ViewedWindow& window) : settings_(settings), window_(window) {}

void ViewCommands::ShowRGB() {
    settings_.ShowRGB = !settings_.ShowRGB;
    window_.MarkViewItems();
    window_.Redraw();
}

void ViewCommands::ShowAlpha() {
    settings_.ShowAlpha = !settings_.ShowAlpha;
    window_.MarkViewItems();
    window_.Redraw();
}

void ViewCommands::Maximize() {
    if (window_.WindowMaximized()) window_.RestoreWindow();
    else window_.MaximizeWindow();
}

void ViewCommands::SizeIn() { StepZoom(&ZoomStepIn); }
void ViewCommands::SizeOut() { StepZoom(&ZoomStepOut); }

void ViewCommands::StepZoom(double (*step)(double zoom, int32_t width, int32_t height)) {
    if (!window_.ShowsTexture()) return;
    const unMipmap& level = *window_.ShownLevel();
    const double stepped = step(settings_.Zoom, level.Width, level.Height);
    if (stepped == settings_.Zoom) return;
    // A refused step can still move the last bit; only a step taken leaves
    // the fitted zoom.
    if (StepTaken(settings_.Zoom, stepped)) window_.LeaveFit();
    settings_.Zoom = stepped;
    window_.ShowZoomed(settings_.Zoom);
}
