#include "framework/canvas.h"

#include "framework/guard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace fw {

Canvas::Canvas(QWidget* parent)
    : QWidget(parent),
      backing_(1, 1, QImage::Format_ARGB32_Premultiplied),
      graphics_(&backing_, [this](const QRect& r) {
          if (!painting_) update(r);
      }) {
    backing_.fill(Qt::transparent);
    setMouseTracking(true);
}

Canvas::~Canvas() = default;

double Canvas::ScreenRatio() const { return Picture::Bounded(devicePixelRatioF()); }

void Canvas::FitBacking() {
    const double r = ScreenRatio();
    const QSize want(Picture::DeviceLength(std::max(1, width()), r), Picture::DeviceLength(std::max(1, height()), r));
    if (backing_.size() == want && backing_.devicePixelRatio() == r) return;
    QImage next(want, QImage::Format_ARGB32_Premultiplied);
    next.setDevicePixelRatio(r);
    next.fill(Qt::transparent);
    QPainter p(&next);
    // What was drawn stays where it was, in logical pixels, until it is drawn again.
    if (backing_.devicePixelRatio() != r) p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(backing_.size()) / backing_.devicePixelRatio()), backing_,
                QRectF(backing_.rect()));
    p.end();
    backing_ = next;  // same object: the Graphics keeps pointing at it
    // A density change that came without its event (or before it) is heard all the same, once
    // the paint or the drawing that found it is over.
    if (density_ != 0 && r != density_)
        QMetaObject::invokeMethod(this, [this] { CheckDensity(); }, Qt::QueuedConnection);
}

QRect Canvas::BackingRect() {
    FitBacking();
    return QRect(0, 0, graphics_.Width(), graphics_.Height());
}

bool Canvas::event(QEvent* e) {
    bool densityEvent = e->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    densityEvent = densityEvent || e->type() == QEvent::DevicePixelRatioChange;
#endif
    const bool handled = QWidget::event(e);
    if (densityEvent) CheckDensity();
    return handled;
}

void Canvas::CheckDensity() {
    const double r = ScreenRatio();
    // Pictures made before the control first showed took the density of the screen the frame
    // was to open on; the frame may have opened elsewhere.
    const bool changed = (density_ != 0 && r != density_) || r != Picture::Density();
    density_ = r;
    if (!changed) return;
    // Every window lives in the one frame: its density is the program's.
    Picture::SetDensity(r);
    FitBacking();
    Guard("Canvas.DensityChange", [this] { Event_DensityChange(); });
    update();
}

void Canvas::Event_DensityChange() {
    if (backdrop_)
        if (auto again = backdrop_->RemadeForScreen()) SetBackdrop(std::move(again));
    if (onDensityChange) onDensityChange();
}

fw::Graphics& Canvas::Graphics() {
    FitBacking();
    return graphics_;
}

const QImage& Canvas::BackingImage() {
    FitBacking();
    return backing_;
}

void Canvas::SetBackdrop(std::shared_ptr<Picture> p) {
    backdrop_ = std::move(p);
    FitBacking();
    backing_.fill(Qt::transparent);
    if (backdrop_) graphics_.DrawPicture(*backdrop_, 0, 0);
    UpdateOpacity();
    update();
}

void Canvas::DrawThenShow(const std::function<void()>& draw, const QRegion& region) {
    const bool was = painting_;
    painting_ = true;
    draw();
    painting_ = was;
    if (region.isEmpty()) return;
    if (isVisible() && !was)
        repaint(region);
    else
        update(region);
}

void Canvas::UpdateOpacity() {
    // A backdrop without a mask that covers the control leaves nothing of what lies beneath
    // to be seen, so a repaint need not paint the windows under the control first.
    const bool opaque = backdrop_ && !backdrop_->HasMask() && backdrop_->Width() >= width() && backdrop_->Height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void Canvas::Open() {
    if (opened_) return;
    opened_ = true;
    Guard("Canvas.Open", [this] { Event_Open(); });
}

void Canvas::paintEvent(QPaintEvent* e) {
    Guard("Canvas.Paint", [this, e] {
        FitBacking();
        painting_ = true;
        Event_Paint(graphics_);
        painting_ = false;
        // Only the parts asked for: the region's own rectangles, not the box around them.
        QPainter p(this);
        // Over an opaque backdrop every pixel of the image is opaque: a plain copy puts the same
        // pixels on the screen as blending would, at a fraction of the cost.
        if (testAttribute(Qt::WA_OpaquePaintEvent)) p.setCompositionMode(QPainter::CompositionMode_Source);
        const double ratio = backing_.devicePixelRatio();
        if (ratio == 1) {
            for (const QRect& r : e->region()) p.drawImage(r.topLeft(), backing_, r);
        } else {
            // Device pixel for device pixel: the painter's own scaling undone, the image's
            // pixels copied where the screen's are.
            p.scale(1 / ratio, 1 / ratio);
            // Every device pixel the region touches, and one more around: at a fractional
            // density Qt's own rounding of the region may take in a pixel that ours leaves out,
            // and the image holds the whole picture, so a wider copy is never wrong (the paint
            // stays clipped to what Qt asked for).
            for (const QRect& r : e->region()) {
                const QRect d = QRect(QPoint(int(std::floor(r.x() * ratio)) - 1, int(std::floor(r.y() * ratio)) - 1),
                                      QPoint(int(std::ceil((r.x() + r.width()) * ratio)), int(std::ceil((r.y() + r.height()) * ratio)))) &
                                backing_.rect();
                if (!d.isEmpty()) p.drawImage(QRectF(d), backing_, QRectF(d));
            }
        }
    });
    painting_ = false;
}

void Canvas::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    CheckDensity();
    Open();
}

void Canvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FitBacking();
    UpdateOpacity();
}

void Canvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    pressed_ = GuardValue("Canvas.MouseDown", false, [&] { return Event_MouseDown(pt.x(), pt.y()); });
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (e->buttons() & Qt::LeftButton) {
        if (pressed_) Guard("Canvas.MouseDrag", [&] { Event_MouseDrag(pt.x(), pt.y()); });
    } else {
        Guard("Canvas.MouseMove", [&] { Event_MouseMove(pt.x(), pt.y()); });
    }
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed) Guard("Canvas.MouseUp", [&] { Event_MouseUp(pt.x(), pt.y()); });
}

void Canvas::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    Guard("Canvas.MouseExit", [this] { Event_MouseExit(); });
}

}  // namespace fw
