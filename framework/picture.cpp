#include "framework/picture.h"

#include "framework/graphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace fw {

namespace {
// The most device pixels a side of a picture may have: a damaged size asks for no more memory
// than that, however dense the screen.
constexpr int kMaxSide = 16384;
// Densities outside these bounds are drawn at the nearest one and left to Qt to scale.
constexpr double kMinRatio = 1.0;
constexpr double kMaxRatio = 4.0;

std::atomic<double> density{0};


// The densities the build draws our pictures at; resource ":/pict/<id><suffix>.png".
struct Variant {
    double ratio;
    const char* suffix;
};
constexpr Variant kVariants[] = {{1, ""}, {1.25, "@1.25x"}, {1.5, "@1.5x"}, {2, "@2x"}, {3, "@3x"}};
}  // namespace

double Picture::Bounded(double r) { return std::isfinite(r) ? std::clamp(r, kMinRatio, kMaxRatio) : 1.0; }

int Picture::LogicalLength(int device, double ratio) { return std::max(1, int(std::floor(device / ratio + 1e-6))); }

double Picture::Density() {
    double r = density.load();
    if (r > 0) return r;
    // Until the frame has said, the screen the frame opens on.
    r = 1;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QThread::currentThread() == app->thread())
            if (QScreen* s = QGuiApplication::primaryScreen()) {
                r = Bounded(s->devicePixelRatio());
                // Kept: asked at every animation step, and the canvases correct it if need be.
                double none = 0;
                density.compare_exchange_strong(none, r);
            }
    }
    return r;
}

void Picture::SetDensity(double ratio) { density.store(Bounded(ratio)); }

int Picture::DeviceLength(int logical, double ratio) {
    return std::max(1, int(std::ceil(logical * ratio - 1e-6)));
}

Picture::Picture(int w, int h, int depth) : Picture(w, h, depth, Density()) {}

Picture::Picture(int w, int h, int /*depth*/, double ratio)
    : width_(w < 1 ? 1 : w), height_(h < 1 ? 1 : h), ratio_(Bounded(ratio)) {
    // Compared before rounding to whole pixels: a damaged size times the density may not fit an int.
    auto fits = [this](int side) { return side * ratio_ - 1e-6 <= kMaxSide; };
    if (fits(width_) && fits(height_))
        image_ = QImage(DeviceLength(width_, ratio_), DeviceLength(height_, ratio_), QImage::Format_RGB32);
    if (image_.isNull()) {
        width_ = height_ = 1;
        ratio_ = 1;
        image_ = QImage(1, 1, QImage::Format_RGB32);
    }
    image_.setDevicePixelRatio(ratio_);
    image_.fill(Qt::white);
}

Picture::~Picture() = default;

std::shared_ptr<Picture> Picture::New(int w, int h) {
    if (w < 1 || h < 1) return nullptr;
    // Made 1 x 1 when its device pixels are too many: refused below.
    auto p = std::make_shared<Picture>(w, h);
    if (p->Width() != w || p->Height() != h) return nullptr;
    return p;
}

std::shared_ptr<Picture> Picture::FromImage(const QImage& image) {
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return nullptr;
    const double r = Bounded(image.devicePixelRatio());
    const int w = LogicalLength(image.width(), r), h = LogicalLength(image.height(), r);
    auto p = std::make_shared<Picture>(w, h, 32, r);
    if (p->Width() != w || p->Height() != h) return nullptr;
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.size() != p->image_.size())
        pixels = pixels.scaled(p->image_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixels.setDevicePixelRatio(p->ratio_);
    p->image_ = pixels;
    p->Touch();
    return p;
}

std::shared_ptr<Picture> Picture::FromResource(int id) {
    // The drawing made for this density, or else the next denser one brought down to it.
    const double want = Density();
    const Variant* pick = &kVariants[std::size(kVariants) - 1];
    for (const Variant& v : kVariants)
        if (v.ratio >= want - 1e-3) {
            pick = &v;
            break;
        }
    QImage img(QStringLiteral(":/pict/%1%2.png").arg(id).arg(QLatin1String(pick->suffix)));
    if (img.isNull()) return nullptr;
    if (std::abs(pick->ratio - want) > 1e-3) {
        const int w = LogicalLength(img.width(), pick->ratio), h = LogicalLength(img.height(), pick->ratio);
        img = img.scaled(DeviceLength(w, want), DeviceLength(h, want), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        img.setDevicePixelRatio(want);
    } else {
        img.setDevicePixelRatio(pick->ratio);
    }
    return FromImage(img);
}

std::shared_ptr<Picture> Picture::RemadeForScreen() const {
    if (!remake || std::abs(ratio_ - Density()) < 1e-6) return nullptr;
    return remake();
}

fw::Graphics& Picture::Graphics() {
    if (!graphics_) graphics_ = std::make_unique<fw::Graphics>(&image_, [this](const QRect&) { Touch(); });
    return *graphics_;
}

Picture& Picture::Mask() {
    if (!mask_) {
        mask_ = std::make_unique<Picture>(Width(), Height(), 32, ratio_);
        mask_->image_.fill(Qt::black);
    }
    return *mask_;
}

QRgb Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return qRgb(0, 0, 0);
    if (ratio_ == 1) return image_.pixel(x, y);
    const int dx = std::min(image_.width() - 1, int((x + 0.5) * ratio_));
    const int dy = std::min(image_.height() - 1, int((y + 0.5) * ratio_));
    return image_.pixel(dx, dy);
}

const QImage& Picture::Composed() const {
    if (!mask_) return image_;
    if (composedVersion_ == version_ && composedMaskVersion_ == mask_->version_) return composed_;
    const int w = image_.width(), h = image_.height();
    if (composed_.size() != image_.size()) composed_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    composed_.setDevicePixelRatio(ratio_);
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(mask_->image_.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(composed_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = 255 - qGray(m[x]);
            const QRgb s = src[x];
            dst[x] = qRgba((qRed(s) * a + 127) / 255, (qGreen(s) * a + 127) / 255, (qBlue(s) * a + 127) / 255, a);
        }
    }
    composedVersion_ = version_;
    composedMaskVersion_ = mask_->version_;
    ++composedBuilds_;
    return composed_;
}

}  // namespace fw
