#pragma once
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/ImageComposition.h"

struct unMipmap;

// The view settings the level view commands change. The window keeps them, in
// fields of these names; these refer to them.
struct LevelViewSettings {
    int32_t& LevelShown;
    ChannelView& Channel;
    bool& Checkerboard;
    bool& Fitted;
    double& Zoom;
};

// What the level view commands ask of the window: what is on show, and how to
// show it again once a setting has changed.
class LevelViewWindow {
public:
    // A texture (or picture) is loaded and on show.
    virtual bool ShowsTexture() const = 0;
    // A picture is on show: all its levels are decoded already.
    virtual bool ShowsPicture() const = 0;
    // The levels of the texture on show (0 while none is shown).
    virtual size_t LevelCount() const = 0;
    // The level on show, decoded; null while there is none.
    virtual const unMipmap* ShownLevel() const = 0;
    // The visible area in device pixels, which Fit to Window fills.
    virtual QSize VisibleArea() const = 0;
    virtual void Redraw() = 0;
    virtual void ShowZoomed(double factor) = 0;
    // Zoom no longer follows the visible area.
    virtual void LeaveFit() = 0;
    // The Inspect menu's check marks follow the settings.
    virtual void MarkLevelViewItems() = 0;
    // The file on show, and one line in the Timings panel about it.
    virtual const std::string& ShownPath() const = 0;
    virtual void ReportOutcome(const QString& text) = 0;
    // The pixel readout on show; empty when the pointer is off the picture.
    virtual QString ReadoutText() const = 0;

protected:
    ~LevelViewWindow() = default;
};
