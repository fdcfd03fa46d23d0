#include "framework/backdrop.h"

#include "framework/canvas.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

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
        // The control's device pixels in its window: at a fractional density, often one row or
        // column more than its size times the density. The picture covers every one of them;
        // the control's own drawing blends its antialiased edges over it, so one left out would
        // grow darker at each repaint.
        const QRect device = DeviceGrid::Of(*control_).Painted(control_->rect());
        if (picture_.isNull() || picture_.size() != device.size() || picture_.devicePixelRatio() != ratio) {
            picture_ = QPixmap(device.size());
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(control_->palette().window().color());
            const QPoint at = beneath_->mapFromGlobal(control_->mapToGlobal(QPoint()));
            const QSize logical(int(std::ceil(device.width() / ratio)), int(std::ceil(device.height() / ratio)));
            beneath_->render(&picture_, QPoint(), QRegion(QRect(at, logical)), QWidget::DrawWindowBackground);
        }
        // Pixel for pixel from the device pixel under the control's top left, as Qt rounds it.
        if (PaintDevicePixels(p, ratio)) {
            p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(picture_.size())), picture_, QRectF(picture_.rect()));
        } else {
            p.drawPixmap(QRectF(control_->rect()), picture_, QRectF(picture_.rect()));
        }
    }

    QPointer<QWidget> control_;
    QPointer<QWidget> beneath_;
    QPixmap picture_;
};

}  // namespace

void PaintOver(QWidget& control, QWidget& beneath) { new Backdrop(control, beneath); }

}  // namespace fw
