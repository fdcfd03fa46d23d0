#include "framework/canvas.h"

#include "framework/guard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace fw {

DeviceGrid::DeviceGrid(QPoint offset, double ratio, double shownRatio)
    : offset_(offset),
      ratio_(std::isfinite(ratio) && ratio > 0 ? ratio : 1.0),
      shownRatio_(std::isfinite(shownRatio) && shownRatio > 0 ? shownRatio : ratio_) {}

int DeviceGrid::Edge(int logical, int offset, double ratio) {
    // As QTransform maps a region's corners: the window's coordinate times the density, rounded
    // by qRound (QPointF::toPoint).
    return qRound(double(offset + logical) * ratio);
}

DeviceGrid DeviceGrid::Of(const QWidget& control) {
    const QWidget* top = control.window();
    const QWindow* w = top->windowHandle();
    const double ratio = control.devicePixelRatioF();
    return DeviceGrid(control.mapTo(top, QPoint(0, 0)), ratio, w ? w->devicePixelRatio() : ratio);
}

std::optional<QPoint> PaintDevicePixels(QPainter& p, double ratio) {
    const QTransform toDevice = p.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || std::abs(toDevice.m11() - ratio) > 1e-9 || std::abs(toDevice.m22() - ratio) > 1e-9)
        return std::nullopt;
    const QPoint origin = toDevice.map(QPointF(0, 0)).toPoint();
    p.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * toDevice.inverted());
    return origin;
}

QPoint DeviceGrid::Origin() const { return QPoint(Edge(0, offset_.x(), ratio_), Edge(0, offset_.y(), ratio_)); }

QRect DeviceGrid::Mapped(const QRect& logical, double ratio) const {
    if (logical.isEmpty()) return QRect();
    const QPoint first(Edge(logical.left(), offset_.x(), ratio), Edge(logical.top(), offset_.y(), ratio));
    const QPoint end(Edge(logical.left() + logical.width(), offset_.x(), ratio),
                     Edge(logical.top() + logical.height(), offset_.y(), ratio));
    return QRect(first, end - QPoint(1, 1)).translated(-Origin());
}

QRect DeviceGrid::Painted(const QRect& logical) const { return Mapped(logical, ratio_); }

QRect DeviceGrid::Shown(const QRect& logical) const { return Mapped(logical, shownRatio_); }

std::pair<int, int> DeviceGrid::Cover(int from, int to, int offset, double ratio) const {
    const int origin = Edge(0, offset, ratio_);
    const int a = origin + from, b = origin + to;
    // The last logical coordinate whose edge is at or before a, and the first whose edge is at or
    // after b. Edges grow with the coordinate by about the density at each step: the guesses are
    // a step or two away.
    int first = int(std::floor(a / ratio)) - offset + 1;
    while (Edge(first, offset, ratio) > a) --first;
    while (Edge(first + 1, offset, ratio) <= a) ++first;
    int end = int(std::ceil(b / ratio)) - offset - 1;
    while (Edge(end, offset, ratio) < b) ++end;
    while (Edge(end - 1, offset, ratio) >= b) --end;
    return {first, end};
}

QRect DeviceGrid::Covering(const QRect& device) const {
    if (device.isEmpty()) return QRect();
    const int x0 = device.left(), x1 = device.left() + device.width();
    const int y0 = device.top(), y1 = device.top() + device.height();
    // Painted with one density and shown with the other: the rectangle must cover the pixels
    // under both.
    const auto [px0, px1] = Cover(x0, x1, offset_.x(), ratio_);
    const auto [py0, py1] = Cover(y0, y1, offset_.y(), ratio_);
    const auto [sx0, sx1] = Cover(x0, x1, offset_.x(), shownRatio_);
    const auto [sy0, sy1] = Cover(y0, y1, offset_.y(), shownRatio_);
    return QRect(QPoint(std::min(px0, sx0), std::min(py0, sy0)), QPoint(std::max(px1, sx1) - 1, std::max(py1, sy1) - 1));
}

Canvas::Canvas(QWidget* parent)
    : QWidget(parent),
      backing_(1, 1, QImage::Format_ARGB32_Premultiplied),
      graphics_(&backing_, [this](const QRect& r) {
          if (!painting_) update(RepaintArea(r));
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
    const QRegion area = RepaintArea(region);
    if (area.isEmpty()) return;
    if (isVisible() && !was)
        repaint(area);
    else
        update(area);
}

QRegion Canvas::RepaintArea(const QRegion& drawn) {
    const double r = backing_.devicePixelRatio();
    // A logical pixel is a device pixel: what was drawn is what to repaint, at every animation
    // step, with nothing to work out.
    if (r == 1 && devicePixelRatioF() == 1) return drawn;
    QRegion area;
    if (r != devicePixelRatioF()) {
        // The image is at the pictures' nearest density and scaled onto the screen's, where a
        // change smears into the neighbouring pixels.
        for (const QRect& d : drawn) area += d.adjusted(-1, -1, 1, 1);
        return area & rect();
    }
    // Drawing a logical rectangle changes the device pixels between its rounded edges (out to
    // the image's last ones at its far edges), which the same rectangle of the control may not
    // repaint: the rectangle asked for is the one Qt maps onto all of them. Beyond what the
    // control shows nothing reaches the screen.
    const DeviceGrid grid = DeviceGrid::Of(*this);
    const QRect shown = grid.Painted(rect()) & grid.Shown(rect());
    for (const QRect& d : drawn) area += grid.Covering(DeviceRect(d, r, backing_.size()) & shown);
    return area;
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
        QPainter p(this);
        // Over an opaque backdrop every pixel of the image is opaque: a plain copy puts the same
        // pixels on the screen as blending would, at a fraction of the cost.
        if (testAttribute(Qt::WA_OpaquePaintEvent)) p.setCompositionMode(QPainter::CompositionMode_Source);
        const double ratio = backing_.devicePixelRatio();
        // Device pixel for device pixel: the image's pixel (0, 0) on the device pixel where Qt's
        // rounding puts the control's top left.
        const std::optional<QPoint> at = PaintDevicePixels(p, ratio);
        if (!at) {
            // Painted at another density than the image's (one beyond the pictures' range): the
            // parts asked for, scaled.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const QRect& r : e->region())
                p.drawImage(QRectF(r), backing_, QRectF(DeviceRect(r, ratio, backing_.size())));
            return;
        }
        const QPoint origin = *at;
        // Exactly the device pixels Qt lets this paint change (its clip), each from the image's
        // own: not the region's rectangles times the density, which Qt rounds otherwise. Only
        // those parts: not the box around them.
        const QRegion clip = p.paintEngine() ? p.paintEngine()->systemClip() : QRegion();
        const QRegion parts = clip.isEmpty() ? QRegion(backing_.rect()) : clip.translated(-origin) & backing_.rect();
        for (const QRect& d : parts) p.drawImage(QRectF(d), backing_, QRectF(d));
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
