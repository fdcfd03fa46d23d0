#pragma once
// A picture of depth 32 with an optional mask of the same size. In the mask black shows the
// picture, white shows what lies beneath and grey blends. A picture without a mask is opaque;
// asking for its Mask() gives it an all-black (still opaque) one.
// Sizes and coordinates are logical pixels; the pixels themselves are held at a density
// (device pixels per logical pixel), so the screen gets its own detail, not an enlargement.
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>

namespace fw {

class Graphics;

class Picture {
public:
    // w and h below 1 are taken as 1: a picture always has pixels. Without a density the
    // picture takes the screen's (Density()). A size whose device pixels are too many on a side,
    // or cannot be allocated, gives a 1 x 1 picture at density 1.
    Picture(int w, int h, int depth = 32);
    Picture(int w, int h, int depth, double density);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A new picture, or null when the size is not positive, or its device pixels too many on a
    // side or too many to allocate.
    static std::shared_ptr<Picture> New(int w, int h);
    // An opaque copy of the image (no mask), or null for a null image or one too large.
    static std::shared_ptr<Picture> FromImage(const QImage& image);
    // The application's picture resource with this id, or null when there is none.
    static std::shared_ptr<Picture> FromResource(int id);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Depth() const { return 32; }
    double Ratio() const { return ratio_; }

    // The density new pictures are made at: the screen's, as the frame last saw it.
    // Safe to read from any thread.
    static double Density();
    static void SetDensity(double ratio);
    // The device pixels a logical length takes at a density: never fewer than the rounded
    // edges of any rectangle of that length cover.
    static int DeviceLength(int logical, double ratio);
    // The logical length of an image side drawn at a density (DeviceLength's inverse).
    static int LogicalLength(int device, double ratio);
    // A density as pictures are drawn at: within the bounds they are made for, 1 where it is no number.
    static double Bounded(double ratio);

    fw::Graphics& Graphics();
    Picture& Mask();
    bool HasMask() const { return mask_ != nullptr; }
    const Picture* MaskIfAny() const { return mask_.get(); }

    // The colour at a logical pixel (its centre's device pixel).
    QRgb Pixel(int x, int y) const;
    // The pixels at the picture's density (the image carries it as its device pixel ratio).
    const QImage& Image() const { return image_; }
    // The picture ready to be drawn through its mask (premultiplied alpha). Built again only
    // after the picture or its mask has changed since the last call.
    const QImage& Composed() const;

    // How to make this picture again, at the density of the moment; set by the code that made
    // it, so a control moved to a screen of another density can have it drawn afresh.
    std::function<std::shared_ptr<Picture>()> remake;
    // The picture made again when it has a recipe and another density than the screen's; else null.
    std::shared_ptr<Picture> RemadeForScreen() const;

    // Raised by every change of the pixels; the composed form compares it.
    std::uint64_t Version() const { return version_; }
    void Touch() { ++version_; }

private:
    int width_ = 1;
    int height_ = 1;
    double ratio_ = 1;
    QImage image_;
    std::unique_ptr<Picture> mask_;
    std::unique_ptr<fw::Graphics> graphics_;
    std::uint64_t version_ = 0;

    mutable QImage composed_;
    mutable std::uint64_t composedVersion_ = ~std::uint64_t{0};
    mutable std::uint64_t composedMaskVersion_ = ~std::uint64_t{0};
    mutable std::uint64_t composedBuilds_ = 0;

public:
    // How often Composed() has rebuilt; lets tests see that the cache holds.
    std::uint64_t ComposeCount() const { return composedBuilds_; }
};

using PictureRef = std::shared_ptr<Picture>;

}  // namespace fw
