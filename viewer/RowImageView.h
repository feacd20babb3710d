#pragma once
#include <QImage>
#include <QSize>
#include <QWidget>

#include "viewer/ShownPicture.h"

class QPointF;

// The image control: shows one picture at its own size, top-left, unscaled.
// It keeps no copy of the picture: each paint composes just the exposed
// area from the level (ShownPicture), so a large texture costs no full-size
// picture beside its decoded level. A picture whose level has been cleared
// paints as the empty control does.
//
// One picture pixel is one device pixel: at a device pixel ratio of 2 the
// control is half the picture's size in logical units, and nothing is
// scaled on the way to the screen.
class RowImageView : public QWidget {
    Q_OBJECT
public:
    // The control's size while it shows nothing, as at start.
    static constexpr int EmptySide = 105;

    explicit RowImageView(QWidget* parent = nullptr);

    // Shows `picture` and gives the control the picture's size.
    void ShowPicture(ShownPicture picture);
    // Shows nothing, at the empty control's size.
    void Clear();

    // The picture's size in its own pixels (device pixels on the screen);
    // 0 x 0 while there is none.
    QSize PictureSize() const { return {picture_.Width(), picture_.Height()}; }
    // Sizes the control again for the device pixel ratio it is shown at now
    // (after the window moved to another screen).
    void FitToDevicePixels();

    // The texel under a point of the control (logical coordinates); false
    // outside the picture or while it has nothing to read.
    bool TexelUnder(const QPointF& point, ShownPicture::Texel& texel) const;

    // The whole picture as shown, 24 bits per pixel (Format_BGR888), composed
    // on first demand and kept until the picture changes; null while there
    // is nothing to show (no picture, no pixels, or its level cleared).
    // Throws std::bad_alloc when its memory cannot be had.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShownPicture picture_;
    bool empty_ = true;     // cleared: the empty control's size, whatever the ratio
    mutable QImage whole_;  // Picture(), while it is valid
};
