#pragma once
// The View menu's own settings: Show RGB (Z), Show Alpha (A), Maximize
// (Enter), and Size In and Size Out (the plus and minus keys, the numpad's
// included).
#include <cstdint>

#include "viewer/ViewedWindow.h"

class ViewCommands {
public:
    // `window` must outlive this object.
    ViewCommands(ViewSettings settings, ViewedWindow& window);

    void ShowRGB();
    void ShowAlpha();
    void Maximize();
    // One zoom step for the level on show; nothing while none is shown.
    void SizeIn();
    void SizeOut();

private:
    // Moves the zoom to what `step` makes of it for the level on show.
    void StepZoom(double (*step)(double zoom, int32_t width, int32_t height));

    ViewSettings settings_;
    ViewedWindow& window_;
};
