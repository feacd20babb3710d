#pragma once
// The Inspect menu: the mip levels (PageDown, PageUp), one channel alone,
// the checkerboard, Fit to Window, and Copy Pixel Value.
#include <cstdint>

#include "library/LevelReading.h"
#include "viewer/LevelViewWindow.h"

class FurtherLevels;

class LevelViewCommands {
public:
    // `further` and `window` must outlive this object.
    LevelViewCommands(FurtherLevels& further, LevelViewSettings settings, LevelViewWindow& window);

    void NextLevel();
    void PrevLevel();
    void RedChannel();
    void GreenChannel();
    void BlueChannel();
    void Checkerboard();
    void FitToWindow();
    void CopyPixelValue();

    // A level asked for has arrived (or could not be read).
    void ShowArrivedLevel(int32_t index);
    void ReportLevelFailure(int32_t index, LevelReadFailure failure);
    // While fitted, the zoom that fills the visible area as it is now.
    void FitZoomToArea();

private:
    // The level PageDown and PageUp step from: the one asked for, else the
    // one on show.
    int32_t WantedLevel() const;
    void ShowLevel(int32_t index);
    void ChooseChannel(ChannelView channel);
    // The zoom at which the level on show fills the visible area; 0 or less
    // when none does.
    double FittingZoom() const;

    FurtherLevels& further_;
    LevelViewSettings settings_;
    LevelViewWindow& window_;
};
