#pragma once
// A control with a backing image. Program code draws into it at any moment (timer ticks,
// mouse events); the paint event only copies it to the screen, so nothing is lost between
// paints and nothing has to be drawn inside one. The image holds the screen's device pixels
// (its device pixel ratio is the control's); everything else speaks logical pixels.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "framework/graphics.h"
#include "framework/picture.h"

namespace fw {

// Where Qt puts a control's logical pixels among its window's device pixels at a fractional
// density. Qt takes a logical rectangle of the window to the device pixels between its edges
// times the density, each edge rounded on its own (QTransform's mapping of a region), twice: to
// clip a repaint, with the density its painter uses (the paint device's ratio: before Qt 6.8 the
// window's cut to a multiple of 1/65536, 1.0999908 for 1.1), and to put the repainted area on the
// screen, with the window's own (QBackingStore::flush). A device pixel outside either keeps what
// the screen showed before. A control lies at a whole logical offset in its window, whose product
// with the density is seldom whole: its device pixel (0, 0) is the window's at that product
// rounded, and a rectangle of the control may repaint one device pixel more or less at each edge
// than the same rectangle drawn into the control's own device pixels.
class DeviceGrid {
public:
    // offset: the control's top left in its window, logical; ratio: its painter's density;
    // shownRatio: the window's, with which Qt puts repainted areas on the screen.
    DeviceGrid(QPoint offset, double ratio, double shownRatio);
    // The grid of a control as it lies in its window now.
    static DeviceGrid Of(const QWidget& control);

    // The window's device pixel under the control's device pixel (0, 0).
    QPoint Origin() const;
    // The control's device pixels (from its Origin) that a repaint of a logical rectangle of the
    // control paints, and those it puts on the screen.
    QRect Painted(const QRect& logical) const;
    QRect Shown(const QRect& logical) const;
    // The smallest logical rectangle of the control whose repaint paints and puts on the screen
    // every one of these device pixels of the control (from its Origin); empty for none.
    QRect Covering(const QRect& device) const;

private:
    // The window's device edge at a logical coordinate of the control, along one axis.
    static int Edge(int logical, int offset, double ratio);
    QRect Mapped(const QRect& logical, double ratio) const;
    // The smallest span [first, end) of logical coordinates whose edges at a density lie around
    // the device span [from, to) of the control, along one axis.
    std::pair<int, int> Cover(int from, int to, int offset, double ratio) const;

    QPoint offset_;
    double ratio_;
    double shownRatio_;
};

// Where p paints at ratio by a plain scale (a control's painter at the density its drawing was
// made for), sets it to draw device pixel for device pixel from the device pixel under the
// control's top left as Qt rounds it (DeviceGrid::Origin), not from its product with the density,
// which the painter would round its own way; answers that pixel, in the painter's device.
// Elsewhere leaves p as it was and answers nothing.
std::optional<QPoint> PaintDevicePixels(QPainter& p, double ratio);

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    // Draws straight into the backing image, which follows the control's size and density.
    fw::Graphics& Graphics();
    const QImage& BackingImage();
    // The backing image's extent in logical pixels.
    QRect BackingRect();

    // Heard after the control has moved to a screen of another density: the backing image
    // already has the new density (its content brought over), the pictures not yet.
    std::function<void()> onDensityChange;

    // The picture shown as the control's content, through its mask.
    std::shared_ptr<Picture> Backdrop() const { return backdrop_; }
    virtual void SetBackdrop(std::shared_ptr<Picture> p);

    // Runs Event_Open once; showing the control the first time does it too.
    void Open();

    // The logical area whose repaint puts on the screen every device pixel that drawing a
    // logical region into the backing image changed (DeviceGrid::Covering of each part).
    QRegion RepaintArea(const QRegion& drawn);

protected:
    virtual void Event_Open() {}
    // Drawing here goes into the backing image; most controls draw elsewhere and leave it empty.
    virtual void Event_Paint(fw::Graphics& g) { (void)g; }
    // Answering true gives this control the drag and the release of the press.
    virtual bool Event_MouseDown(int x, int y) { (void)x, (void)y; return false; }
    virtual void Event_MouseDrag(int x, int y) { (void)x, (void)y; }
    virtual void Event_MouseUp(int x, int y) { (void)x, (void)y; }
    virtual void Event_MouseMove(int x, int y) { (void)x, (void)y; }
    virtual void Event_MouseExit() {}
    // The control now shows at another density; by default its window's onDensityChange runs.
    virtual void Event_DensityChange();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

    // Marks the control opaque while its backdrop covers it (after the backdrop changes).
    void UpdateOpacity();
    // Runs draw, whose drawing asks for no repaint of its own, then puts region on the screen
    // at once: an animation step costs one pass of the event loop, not two.
    void DrawThenShow(const std::function<void()>& draw, const QRegion& region);

    std::shared_ptr<Picture> backdrop_;

private:
    void FitBacking();
    double ScreenRatio() const;
    // Runs Event_DensityChange once the control shows at another density than before.
    void CheckDensity();

    QImage backing_;
    fw::Graphics graphics_;
    double density_ = 0;  // the density the control last showed at; 0 before it has shown
    bool opened_ = false;
    bool pressed_ = false;
    bool painting_ = false;
};

}  // namespace fw
