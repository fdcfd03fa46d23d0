// What a canvas asks Qt to repaint at a fractional density: every device pixel its drawing
// changed, wherever the canvas lies in its window, as Qt rounds the repainted area both for the
// paint's clip and for what it puts on the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTransform>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <memory>
#include <string>

#include "framework/canvas.h"
#include "helpers.h"

namespace {

// Qt's own mapping of a logical area of the window to its device pixels at a density (the one
// QWidget's paint clip and QBackingStore::flush use, QTransform's mapping of a region), for a
// control at offset in the window, from the control's device pixel (0, 0) (origin, in the
// window's). For a region of one rectangle under a scale, Qt maps the rectangle's corners as
// points and rounds them (QPointF::toPoint); done here the same way, as the exhaustive case below
// asks for millions of them, each of which would be a region allocated.
QRect QtMapped(const QRect& logical, QPoint offset, double ratio, QPoint origin) {
    const QTransform scale = QTransform::fromScale(ratio, ratio);
    const QRectF r(logical.translated(offset));
    return QRect(scale.map(r.topLeft()).toPoint(), scale.map(r.bottomRight()).toPoint() - QPoint(1, 1)).translated(-origin);
}
// The same mapping as Qt makes it of a region, to hold the one above to it.
QRegion QtMappedRegion(const QRect& logical, QPoint offset, double ratio, QPoint origin) {
    return QTransform::fromScale(ratio, ratio).map(QRegion(logical.translated(offset))).translated(-origin);
}

// The painter's density for a window at ratio: before Qt 6.8 the paint device hands it over as
// an integer count of 1/65536ths, cut.
double CutRatio(double ratio) { return std::floor(ratio * 65536) / 65536; }

std::string Describe(double paint, double shown, QPoint offset, const QRect& r) {
    char text[160];
    std::snprintf(text, sizeof text, "painted at %.17g, shown at %.17g, control at (%d, %d), drawn (%d, %d) %d x %d", paint,
                  shown, offset.x(), offset.y(), r.x(), r.y(), r.width(), r.height());
    return text;
}

// At every density from 1 to 3 in steps of 0.01, painted at it or at its cut form (Qt 6.4) and
// shown at it: for a control at many offsets in its window and rectangles drawn at many places,
// Qt repaints and shows every device pixel the drawing changed within what the control shows,
// the control's device pixel (0, 0) is the first Qt repaints for it, and the area asked for is
// the smallest that does it: one logical pixel less on any side leaves one out.
TEST(DeviceGrid, ARepaintCoversEveryDevicePixelDrawnAtEveryDensity) {
    const QSize control(40, 30);
    const QRect whole(QPoint(0, 0), control);
    for (int hundredths = 100; hundredths <= 300; ++hundredths) {
        const double ratio = hundredths / 100.0;
        for (const double paint : {ratio, CutRatio(ratio)}) {
            const QSize image(fw::Picture::DeviceLength(control.width(), paint),
                              fw::Picture::DeviceLength(control.height(), paint));
            // Offsets whose products with the density end in every fraction, ties among them;
            // some far into the window, where the cut density rounds apart from the whole one.
            for (const int ox : {0, 1, 2, 3, 4, 5, 6, 7, 9, 13, 50, 97, 150, 333, 1000}) {
                const QPoint offset(ox, (ox * 7 + 3) % 101);
                const fw::DeviceGrid grid(offset, paint, ratio);
                const QPoint origin = QTransform::fromScale(paint, paint).map(QRegion(QRect(offset, control))).boundingRect().topLeft();
                ASSERT_EQ(grid.Origin(), origin) << Describe(paint, ratio, offset, whole);
                const QRect visible = QtMapped(whole, offset, paint, origin) & QtMapped(whole, offset, ratio, origin);
                for (const double r : {paint, ratio})
                    for (const QRect& a : {whole, QRect(1, 2, 3, 4), QRect(offset.x() % 7, 5, 9, 11)})
                        ASSERT_EQ(QRegion(QtMapped(a, offset, r, origin)), QtMappedRegion(a, offset, r, origin))
                            << Describe(r, r, offset, a);
                for (int x = 0; x < 12; ++x)
                    for (int w = 1; w <= 10; ++w) {
                        // Both axes at once, along different places and sizes.
                        const QRect drawn(x, (x * 5 + w) % 20, w, 1 + (w * 3 + x) % 10);
                        const QRect device = fw::DeviceRect(drawn, paint, image) & visible;
                        const QRect area = grid.Covering(device);
                        if (device.isEmpty()) {
                            ASSERT_TRUE(area.isEmpty()) << Describe(paint, ratio, offset, drawn);
                            continue;
                        }
                        const auto covers = [&](const QRect& a) {
                            return (QtMapped(a, offset, paint, origin) & QtMapped(a, offset, ratio, origin)).contains(device);
                        };
                        ASSERT_TRUE(whole.contains(area)) << Describe(paint, ratio, offset, drawn);
                        ASSERT_TRUE(covers(area)) << Describe(paint, ratio, offset, drawn);
                        for (const QMargins less : {QMargins(1, 0, 0, 0), QMargins(0, 1, 0, 0), QMargins(0, 0, 1, 0),
                                                    QMargins(0, 0, 0, 1)})
                            ASSERT_FALSE(covers(area - less)) << Describe(paint, ratio, offset, drawn) << ", smaller by "
                                                              << less.left() << less.top() << less.right() << less.bottom();
                    }
            }
        }
    }
}

// Nothing drawn, nothing asked for; a drawing the control shows nothing of asks for nothing of
// it beyond its rectangle.
TEST(DeviceGrid, AnEmptyDrawingAsksForNothing) {
    const fw::DeviceGrid grid(QPoint(3, 64), 1.1, 1.1);
    EXPECT_TRUE(grid.Covering(QRect()).isEmpty());
    EXPECT_TRUE(grid.Painted(QRect()).isEmpty());
    EXPECT_EQ(grid.Covering(grid.Painted(QRect(0, 0, 640, 420))), QRect(0, 0, 640, 420));
}

// A sprite surface at several places in a real window on the offscreen platform, at the
// process's density (QT_SCALE_FACTOR): after each step of a sprite moving over its backdrop,
// the window's pixels are the surface's backing image, device pixel for device pixel from the
// surface's origin, with no trail and no part unshown.
TEST(RealWindow, TheWindowShowsTheSurfaceAsItHoldsIt) {
    // Qt 6.4's offscreen grab of a window takes as many device pixels as the window has logical
    // ones: the surface lies well within them at every density tested.
    QWidget top;
    top.resize(300, 260);
    SMSpriteSurface surface(&top);
    surface.resize(100, 80);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    const double ratio = surface.devicePixelRatioF();
    // A backdrop whose every device pixel differs from its neighbours: a copy one pixel off
    // shows everywhere.
    QImage pattern(fw::Picture::DeviceLength(100, ratio), fw::Picture::DeviceLength(80, ratio), QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, (x + y) & 127));
    pattern.setDevicePixelRatio(ratio);
    auto back = fw::Picture::FromImage(pattern);
    ASSERT_TRUE(back);
    surface.SetBackdrop(back);
    auto sprite = std::make_shared<SMSprite>();
    sprite->setImage(Solid(23, 17, QColor(250, 250, 250)));
    surface.AddSprite(sprite);

    for (int ox = 0; ox < 10; ++ox) {
        const QPoint offset(ox + 3, (ox * 3) % 10 + 2);
        surface.move(offset);
        // Small and large steps, and out to the surface's far edges.
        for (const QPoint at : {QPoint(5, 5), QPoint(6, 7), QPoint(9, 10), QPoint(21, 14), QPoint(50, 33), QPoint(51, 34),
                                QPoint(70, 55), QPoint(76, 62), QPoint(77, 63), QPoint(40, 20)}) {
            sprite->setX(at.x());
            sprite->setY(at.y());
            surface.Reload();
            QCoreApplication::processEvents();
            const QImage shown = top.screen()->grabWindow(top.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage& backing = surface.BackingImage();
            const fw::DeviceGrid grid = fw::DeviceGrid::Of(surface);
            const QRect extent = grid.Painted(surface.rect());
            QRect differ;
            for (int y = extent.top(); y <= extent.bottom(); ++y)
                for (int x = extent.left(); x <= extent.right(); ++x) {
                    const QPoint s = QPoint(x, y) + grid.Origin();
                    if (!shown.rect().contains(s) || (shown.pixel(s) & 0xffffff) != (backing.pixel(x, y) & 0xffffff))
                        differ |= QRect(x, y, 1, 1);
                }
            ASSERT_TRUE(differ.isEmpty()) << "at " << ratio << ", surface at (" << offset.x() << ", " << offset.y()
                                          << "), sprite at (" << at.x() << ", " << at.y() << "): the window differs within ("
                                          << differ.x() << ", " << differ.y() << ") " << differ.width() << " x "
                                          << differ.height();
        }
    }
}

}  // namespace
