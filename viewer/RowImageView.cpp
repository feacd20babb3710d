#include "viewer/RowImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>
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

// Logical units that cover `pixels` device pixels.
int LogicalSide(int pixels, qreal ratio) { return static_cast<int>(std::ceil(pixels / ratio)); }

}  // namespace

RowImageView::RowImageView(QWidget* parent) : QWidget(parent) { resize(EmptySide, EmptySide); }

void RowImageView::ShowPicture(ShownPicture picture) {
    picture_ = std::move(picture);
    empty_ = false;
    whole_ = QImage();
    FitToDevicePixels();
    update();
}

void RowImageView::FitToDevicePixels() {
    if (empty_) return;
    const qreal ratio = devicePixelRatioF();
    const QSize logical(LogicalSide(picture_.Width(), ratio), LogicalSide(picture_.Height(), ratio));
    // A picture that covers the whole control needs nothing painted beneath;
    // an odd side at a ratio of 2 leaves a device pixel where the scroll
    // box's background shows.
    setAttribute(Qt::WA_OpaquePaintEvent, picture_.Width() > 0 && picture_.Height() > 0 &&
                                              logical.width() * ratio == picture_.Width() &&
                                              logical.height() * ratio == picture_.Height());
    resize(logical);
}

bool RowImageView::TexelUnder(const QPointF& point, ShownPicture::Texel& texel) const {
    const qreal ratio = devicePixelRatioF();
    const double x = std::floor(point.x() * ratio);
    const double y = std::floor(point.y() * ratio);
    if (!(x >= 0 && y >= 0 && x < picture_.Width() && y < picture_.Height())) return false;
    return picture_.TexelAt(static_cast<int32_t>(x), static_cast<int32_t>(y), texel);
}

void RowImageView::Clear() {
    picture_ = ShownPicture();
    empty_ = true;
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
    // The exposed area in device pixels, which are picture pixels: drawn
    // at the device pixel ratio, each lands on one device pixel unscaled.
    const qreal ratio = devicePixelRatioF();
    const QRectF logical(event->rect());
    const QPoint topLeft(static_cast<int>(std::floor(logical.left() * ratio)),
                         static_cast<int>(std::floor(logical.top() * ratio)));
    const QPoint end(static_cast<int>(std::ceil(logical.right() * ratio)),
                     static_cast<int>(std::ceil(logical.bottom() * ratio)));
    const QRect exposed = QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())) &
                          QRect(0, 0, picture_.Width(), picture_.Height());
    if (exposed.isEmpty()) return;
    const QRectF target(exposed.x() / ratio, exposed.y() / ratio, exposed.width() / ratio, exposed.height() / ratio);
    if (!whole_.isNull()) {
        painter.drawImage(target, whole_, QRectF(exposed));
        return;
    }
    QImage area = NewPicture(exposed.width(), exposed.height());
    ComposeInto(picture_, exposed, area);
    painter.drawImage(target, area, QRectF(area.rect()));
}
