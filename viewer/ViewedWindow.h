#pragma once

struct unMipmap;

// The view settings the View commands change. The window keeps them, in
// fields of these names; these refer to them.
struct ViewSettings {
    bool& ShowRGB;
    bool& ShowAlpha;
    double& Zoom;
};

// What the View commands ask of the window: what is on show, and how to show
// it again once a setting has changed.
class ViewedWindow {
public:
    // A texture (or picture) is loaded and on show.
    virtual bool ShowsTexture() const = 0;
    // The level on show, decoded; null while there is none.
    virtual const unMipmap* ShownLevel() const = 0;
    virtual void Redraw() = 0;
    virtual void ShowZoomed(double factor) = 0;
    // Zoom no longer follows the visible area.
    virtual void LeaveFit() = 0;
    // The View menu's check marks follow the settings.
    virtual void MarkViewItems() = 0;
    virtual bool WindowMaximized() const = 0;
    virtual void MaximizeWindow() = 0;
    // Back to the size the window had before it was maximized.
    virtual void RestoreWindow() = 0;

protected:
    ~ViewedWindow() = default;
};
