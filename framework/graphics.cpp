/*
 * Draws into a target image in logical pixels and reports each changed logical rectangle, clipped
 * to the target, through the changed callback. Fills and pictures paint on a view of the image's
 * own pixels at ratio 1, with logical rectangles turned into device rectangles by DeviceRect, so
 * that every operation on the same rectangle touches the same device pixels. Text is painted
 * through a painter on the target itself at its density. Wrap lays text out once into measured
 * lines that DrawWrapped and StringHeight reuse. Width and Height are worked out from the target's
 * current size and density at each call, so the Graphics follows a target that is refitted in
 * place.
 */
#include "framework/graphics.h"

#include "framework/guard.h"
#include "framework/picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

// Used whenever TextSize is zero or negative.
constexpr int kDefaultTextSize = 12;

// CRLF must be replaced before lone CRs, or "a\r\nb" would become "a\n\nb" and gain an empty line.
QString Lines(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Text is laid out from the top left of a box this wide, wrapped only at a positive width.
double BoxWidth(int wrapWidth) { return wrapWidth > 0 ? wrapWidth : 1e6; }

// Rounds half away from zero; at ratio 1 the value passes through unchanged. Example: 3 at 1.25 is
// 3.75, which rounds to 4.
int Device(int logical, double ratio) { return ratio == 1 ? logical : int(std::lround(logical * ratio)); }

// The target's pixels as they are, one device pixel to a unit, for drawing pictures and filling
// rectangles pixel for pixel. Shares the target's memory.
QImage DeviceView(QImage& target) {
    // The view has ratio 1, so its painter's coordinates are device pixels, and painting on it
    // writes straight into the target's pixels.
    return QImage(target.bits(), target.width(), target.height(), target.bytesPerLine(), target.format());
}

}  // namespace

// Each edge is rounded on its own, so rectangles that share a logical edge share a device edge,
// with no gap or overlap. Example: x 3, width 2 at 1.5 gives edges lround(4.5)=5 and
// lround(7.5)=8, so x 5 and width 3.
QRect DeviceRect(const QRect& r, double ratio) {
    const int x0 = Device(r.x(), ratio), y0 = Device(r.y(), ratio);
    return QRect(x0, y0, Device(r.x() + r.width(), ratio) - x0, Device(r.y() + r.height(), ratio) - y0);
}

QRect DeviceRect(const QRect& r, double ratio, const QSize& image) {
    QRect d = DeviceRect(r, ratio);
    // An image is its logical size times the density rounded up, so the rounded product of its
    // far edge can fall short of its last device row or column: those belong to the last logical
    // pixel, and a rectangle that reaches it takes them too.
    if (r.isEmpty()) return d;
    // Only a rectangle whose far edge reaches the image's logical length is stretched, and it is
    // never shrunk.
    if (r.x() + r.width() >= Picture::LogicalLength(image.width(), ratio))
        d.setRight(std::max(d.right(), image.width() - 1));
    if (r.y() + r.height() >= Picture::LogicalLength(image.height(), ratio))
        d.setBottom(std::max(d.bottom(), image.height() - 1));
    return d;
}

// Any other name, the empty one included, gets the proportional family.
QString MapFontName(const QString& name) {
    if (name.compare(QLatin1String("Monaco"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans Mono");
    return QStringLiteral("DejaVu Sans");
}

QFont DesignFont(const QString& name, int pixels, bool bold, bool italic) {
    QFont f(MapFontName(name));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    // This tests the family the font actually resolved to, not the name that was asked for.
    if (f.family().contains(QLatin1String("Mono"))) f.setStyleHint(QFont::Monospace);
    return f;
}

// The target is held by pointer and must outlive the Graphics. An empty changed callback means
// changes go unreported.
Graphics::Graphics(QImage* target, std::function<void(const QRect&)> changed)
    : target_(&Deref(target, "Graphics without a target")), changed_(std::move(changed)) {}

double Graphics::Ratio() const { return target_->devicePixelRatio(); }

int Graphics::Width() const { return Picture::LogicalLength(target_->width(), Ratio()); }

int Graphics::Height() const { return Picture::LogicalLength(target_->height(), Ratio()); }

// Clipping can leave the reported rectangle empty when the drawing lies wholly outside the target.
void Graphics::Changed(const QRect& r) const {
    if (changed_) changed_(r.intersected(QRect(0, 0, Width(), Height())));
}

QFont Graphics::Font() const {
    QFont f = DesignFont(TextFont, TextSize > 0 ? TextSize : kDefaultTextSize, Bold, Italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QRect Graphics::DevicePart(const QRect& r) const { return DeviceRect(r, Ratio(), target_->size()); }

void Graphics::FillRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    QImage view = DeviceView(*target_);
    QPainter p(&view);
    // Source mode replaces the pixels, alpha included, so a translucent ForeColor is stored as it
    // is rather than blended.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(DevicePart(QRect(x, y, w, h)), ForeColor);
    p.end();
    Changed(QRect(x, y, w, h));
}

void Graphics::FillRoundRect(int x, int y, int w, int h, int cornerW, int cornerH) {
    if (w <= 0 || h <= 0) return;
    // On the device pixels a FillRect of the rectangle fills: its straight edges are whole
    // pixels, out to the target's last ones.
    const double r = Ratio();
    QImage view = DeviceView(*target_);
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ForeColor);
    // Corner sizes are diameters: half of each one, scaled by the density, is the radius.
    p.drawRoundedRect(QRectF(DevicePart(QRect(x, y, w, h))), cornerW / 2.0 * r, cornerH / 2.0 * r);
    p.end();
    Changed(QRect(x, y, w, h));
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& pic, int x, int y) {
    DrawPicture(Deref(pic.get(), "DrawPicture of a nil picture"), x, y);
}

void Graphics::DrawPicture(const Picture& pic, int x, int y) {
    const QRect place(x, y, pic.Width(), pic.Height());
    Blit(pic, place, place.topLeft());
    Changed(place);
}

// Copies the part of pic that lies under dest, with pic's logical top left placed at origin. The
// callers report the change.
void Graphics::Blit(const Picture& pic, const QRect& dest, const QPoint& origin) {
    const double r = Ratio();
    const QRect to = DevicePart(dest) & QRect(QPoint(0, 0), target_->size());
    if (to.isEmpty()) return;
    const QImage& src = pic.Composed();
    QImage view = DeviceView(*target_);
    QPainter p(&view);
    if (std::abs(pic.Ratio() - r) < 1e-6) {
        // Pixel for pixel, from the picture's device origin: as crisp as it was drawn.
        const QPoint at(Device(origin.x(), r), Device(origin.y(), r));
        // Example: origin (2, 3) at ratio 2 gives at (4, 6), so device pixel (10, 10) of the
        // target is read from pixel (6, 4) of the picture.
        const QRect from = to.translated(-at) & src.rect();
        if (!from.isEmpty()) p.drawImage(QRectF(from.translated(at)), src, QRectF(from));
    } else {
        // A picture of another density is brought to this one.
        p.setClipRect(to);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole picture is scaled to its device place, and the clip keeps the change inside
        // dest.
        p.drawImage(QRectF(DevicePart(QRect(origin, QSize(pic.Width(), pic.Height())))), src, QRectF(src.rect()));
    }
    p.end();
}

void Graphics::DrawPicture(const std::shared_ptr<Picture>& pic, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                           int sh) {
    DrawPicture(Deref(pic.get(), "DrawPicture of a nil picture"), dx, dy, dw, dh, sx, sy, sw, sh);
}

void Graphics::DrawPicture(const Picture& pic, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // With equal sizes no scaling is needed: shifting the origin by the source offset puts picture
    // pixel (sx, sy) at (dx, dy).
    if (dw == sw && dh == sh) {
        Blit(pic, QRect(dx, dy, dw, dh), QPoint(dx - sx, dy - sy));
    } else {
        // From the picture's device pixels to the target's, each side's rectangle taken as a
        // FillRect of it would fill it.
        const QImage& src = pic.Composed();
        QImage view = DeviceView(*target_);
        QPainter p(&view);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(DevicePart(QRect(dx, dy, dw, dh))), src,
                    QRectF(DeviceRect(QRect(sx, sy, sw, sh), pic.Ratio(), src.size())));
        p.end();
    }
    Changed(QRect(dx, dy, dw, dh));
}

void Graphics::DrawString(const QString& text, int x, int y, int wrapWidth) { DrawWrapped(Wrap(text, wrapWidth), x, y); }

WrappedText Graphics::Wrap(const QString& text, int wrapWidth) const {
    WrappedText out;
    const QFont f = Font();
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    // Line tops add up across paragraphs and are measured from the first line's top.
    double y = 0;
    for (const QString& paragraph : Lines(text).split(QLatin1Char('\n'))) {
        // Laid out for the target itself, so measures and drawing agree.
        QTextLayout layout(paragraph, f, target_);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // At a width of 0 or less the 1e6 box never wraps.
            line.setLineWidth(BoxWidth(wrapWidth));
            out.lines.push_back({paragraph.mid(line.textStart(), line.textLength()), y, line.ascent(), line.height(),
                                 line.naturalTextWidth()});
            y += line.height();
        }
        layout.endLayout();
    }
    out.height = y;
    return out;
}

void Graphics::DrawWrapped(const WrappedText& text, int x, int y) {
    if (text.lines.empty()) return;
    // y is the first line's baseline, so the text's top lies one ascent above it.
    const double top = y - text.lines.front().ascent;
    QPainter p(target_);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Font());
    p.setPen(ForeColor);
    QRectF drawn;
    for (const WrappedText::Line& line : text.lines) {
        const double lineTop = top + line.top;
        // Lines wholly above or below the target, and empty lines, are skipped, and they add
        // nothing to the reported area.
        if (lineTop >= Height() || lineTop + line.height <= 0 || line.text.isEmpty()) continue;
        p.drawText(QPointF(x, lineTop + line.ascent), line.text);
        drawn |= QRectF(x, lineTop, line.width, line.height);
    }
    p.end();
    // The two-pixel margin takes in glyph pixels that antialiasing or slanted letters put outside
    // the measured line box.
    if (!drawn.isEmpty()) Changed(drawn.toAlignedRect().adjusted(-2, -2, 2, 2));
}

double Graphics::StringWidth(const QString& text) const {
    const QFontMetricsF fm(Font());
    double w = 0;
    // Never wraps: the widest line decides the width.
    for (const QString& line : Lines(text).split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

int Graphics::StringHeight(const QString& text, int wrapWidth) const {
    return static_cast<int>(std::ceil(Wrap(text, wrapWidth).height));
}

QColor Graphics::Pixel(int x, int y) const {
    // Outside the target this answers opaque black.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return QColor(0, 0, 0);
    const double r = Ratio();
    // Samples the device pixel under the logical pixel's centre, clamped to the image. Example: x
    // 3 at 1.5 gives int(5.25)=5.
    const int dx = std::min(target_->width() - 1, int((x + 0.5) * r));
    const int dy = std::min(target_->height() - 1, int((y + 0.5) * r));
    QColor c = target_->pixelColor(dx, dy);
    // Alpha is forced to opaque whatever the image holds.
    c.setAlpha(255);
    return c;
}

void Graphics::SetPixel(int x, int y, const QColor& c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    // Every device pixel that a FillRect of this logical pixel would fill.
    const QRect device = DevicePart(QRect(x, y, 1, 1)) & target_->rect();
    for (int dy = device.top(); dy <= device.bottom(); ++dy)
        for (int dx = device.left(); dx <= device.right(); ++dx) target_->setPixelColor(dx, dy, c);
    Changed(QRect(x, y, 1, 1));
}

}  // namespace fw
