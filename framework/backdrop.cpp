#include "framework/backdrop.h"

#include "framework/canvas.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace fw {

namespace {

class Backdrop : public QObject {
public:
    Backdrop(QWidget& control, QWidget& beneath) : QObject(&control), control_(&control), beneath_(&beneath) {
        control.setAttribute(Qt::WA_OpaquePaintEvent);
        control.installEventFilter(this);
        beneath.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Paint:
            if (o == control_.data()) paint();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            picture_ = QPixmap();
            if (o == beneath_.data() && control_) control_->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void paint() {
        if (!control_ || !beneath_) return;
        QPainter p(control_);
        const qreal ratio = control_->devicePixelRatioF();
        const QTransform toDevice = p.deviceTransform();
        // The control's device pixels in its window: at a fractional density, often one row or
        // column more than its size times the density. The picture covers every one of them;
        // the control's own drawing blends its antialiased edges over it, so one left out would
        // grow darker at each repaint.
        const QRect device = Grid().Painted(control_->rect());
        if (picture_.isNull() || picture_.size() != device.size() || picture_.devicePixelRatio() != ratio) {
            picture_ = QPixmap(device.size());
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(control_->palette().window().color());
            const QPoint at = beneath_->mapFromGlobal(control_->mapToGlobal(QPoint()));
            const QSize logical(int(std::ceil(device.width() / ratio)), int(std::ceil(device.height() / ratio)));
            beneath_->render(&picture_, QPoint(), QRegion(QRect(at, logical)), QWidget::DrawWindowBackground);
        }
        if (toDevice.type() <= QTransform::TxScale && std::abs(toDevice.m11() - ratio) < 1e-9 &&
            std::abs(toDevice.m22() - ratio) < 1e-9) {
            // Pixel for pixel from the device pixel under the control's top left, as Qt rounds it.
            const QPoint origin = toDevice.map(QPointF(0, 0)).toPoint();
            p.save();
            p.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * toDevice.inverted());
            p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(picture_.size())), picture_, QRectF(picture_.rect()));
            p.restore();
        } else {
            p.drawPixmap(QRectF(control_->rect()), picture_, QRectF(picture_.rect()));
        }
    }

    DeviceGrid Grid() const {
        const QWidget* top = control_->window();
        const QWindow* w = top->windowHandle();
        const qreal ratio = control_->devicePixelRatioF();
        return DeviceGrid(control_->mapTo(top, QPoint(0, 0)), ratio, w ? w->devicePixelRatio() : ratio);
    }

    QPointer<QWidget> control_;
    QPointer<QWidget> beneath_;
    QPixmap picture_;
};

}  // namespace

void PaintOver(QWidget& control, QWidget& beneath) { new Backdrop(control, beneath); }

}  // namespace fw
