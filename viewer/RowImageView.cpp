#include "viewer/RowImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstring>
#include <new>

namespace {

// Areas at least this large are composed in bands on every core.
constexpr qint64 BandedAreaPixels = 256 * 1024;

// A w x h picture of 24 bits per pixel; throws when it cannot be allocated
// (QImage reports that as a null image, not by throwing).
QImage NewPicture(int w, int h) {
    QImage picture(w, h, QImage::Format_BGR888);
    if (picture.isNull()) throw std::bad_alloc();
    return picture;
}

// Composes `area` of the picture into `target`, whose size is the area's;
// the bytes that pad each line stay 0, not whatever the heap held.
void ComposeInto(const ShownPicture& picture, const QRect& area, QImage& target) {
    uchar* bits = target.bits();
    const size_t stride = static_cast<size_t>(target.bytesPerLine());
    if (qint64(area.width()) * area.height() >= BandedAreaPixels)
        picture.ComposeAreaInBands(area.x(), area.y(), area.width(), area.height(), bits, stride);
    else picture.ComposeArea(area.x(), area.y(), area.width(), area.height(), bits, stride);
    const size_t used = static_cast<size_t>(area.width()) * 3;
    if (used < stride)
        for (int y = 0; y < area.height(); ++y) std::memset(bits + y * stride + used, 0, stride - used);
}

}  // namespace

RowImageView::RowImageView(QWidget* parent) : QWidget(parent) { resize(EmptySide, EmptySide); }

void RowImageView::ShowPicture(ShownPicture picture) {
    picture_ = std::move(picture);
    whole_ = QImage();
    // A picture covers the whole control, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, picture_.Width() > 0 && picture_.Height() > 0);
    resize(picture_.Width(), picture_.Height());
    update();
}

void RowImageView::Clear() {
    picture_ = ShownPicture();
    whole_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(EmptySide, EmptySide);
    update();
}

QImage RowImageView::Picture() const {
    if (!picture_.Readable() || picture_.Width() <= 0 || picture_.Height() <= 0) {
        whole_ = QImage();
        return {};
    }
    if (whole_.isNull()) {
        QImage whole = NewPicture(picture_.Width(), picture_.Height());
        ComposeInto(picture_, whole.rect(), whole);
        whole_ = std::move(whole);
    }
    return whole_;
}

void RowImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!picture_.Readable()) {
        // The level went before a new picture came: paint what lies beneath.
        if (testAttribute(Qt::WA_OpaquePaintEvent)) painter.fillRect(event->rect(), palette().window());
        return;
    }
    const QRect exposed = event->rect() & QRect(0, 0, picture_.Width(), picture_.Height());
    if (exposed.isEmpty()) return;
    if (!whole_.isNull()) {
        painter.drawImage(exposed, whole_, exposed);
        return;
    }
    // Composed in picture pixels and drawn into the exposed rectangle, so a
    // device pixel ratio other than 1 only changes how the area is scaled.
    QImage area = NewPicture(exposed.width(), exposed.height());
    ComposeInto(picture_, exposed, area);
    painter.drawImage(exposed, area);
}
