#pragma once
#include <QImage>
#include <QWidget>

#include "viewer/ShownPicture.h"

// The image control: shows one picture at its own size, top-left, unscaled.
// It keeps no copy of the picture: each paint composes just the exposed
// area from the level (ShownPicture), so a large texture costs no full-size
// picture beside its decoded level. A picture whose level has been cleared
// paints as the empty control does.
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

    // The whole picture as shown, 24 bits per pixel (Format_BGR888), composed
    // on first demand and kept until the picture changes; null while there
    // is nothing to show (no picture, no pixels, or its level cleared).
    // Throws std::bad_alloc when its memory cannot be had.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShownPicture picture_;
    mutable QImage whole_;  // Picture(), while it is valid
};
