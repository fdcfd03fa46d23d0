/*
 * Tests the sprite layer and the pictures under it. SMSprite setters mark a sprite for reload and
 * keep its last position, and SMSpriteSurface::Reload paints only the places a changed sprite left
 * or takes, plus the sprites overlapping them, in ascending order. The Fixture tests paint kSmudge
 * into the surface and then read pixels back with At, so a pixel still showing the smudge proves
 * Reload did not repaint it. LastDrawn and LastErased count each Reload's work. The fw::Picture
 * tests check mask blending, the composed-form cache, device pixels at fractional densities and
 * the size bound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <random>
#include <vector>

#include "framework/guard.h"
#include "helpers.h"
#include "sprites/sprite.h"
#include "sprites/surface.h"

namespace {

// kSmudge is a colour that no backdrop or sprite here uses, so it can only come from Smudge.
const QColor kBack(40, 40, 40), kRed(220, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 230), kSmudge(255, 0, 255);

// Each TEST_F gets a fresh 200 x 120 surface whose kBack backdrop is set before any sprite is
// added.
struct Fixture : ::testing::Test {
    SMSpriteSurface surface;
    void SetUp() override {
        surface.resize(200, 120);
        surface.SetBackdrop(Solid(200, 120, kBack));
    }
    // Builds a size x size solid square at (x, y) with the given order and adds it. It returns the
    // pointer so the test can change the sprite later; the surface's Sprites() compares equal to
    // it.
    std::shared_ptr<SMSprite> Add(int x, int y, QColor c, int order, int size = 10) {
        auto s = std::make_shared<SMSprite>();
        s->setImage(Solid(size, size, c));
        s->setX(x);
        s->setY(y);
        s->setOrder(order);
        surface.AddSprite(s);
        return s;
    }
};

// WasReloaded clears the mark. After that, setX(0) is expected to leave no mark, while setOrder,
// setImage with the sprite's own image and setHidded(false) each mark it again even though no
// value changes.
TEST(SpriteSetters, MarkOnlyOnChangeOfPositionButAlwaysOnOtherProperties) {
    SMSprite s;
    s.setImage(Solid(5, 5, kRed));
    s.WasReloaded();
    s.setX(0);
    EXPECT_FALSE(s.ShouldReload());
    s.setOrder(0);
    EXPECT_TRUE(s.ShouldReload());
    s.WasReloaded();
    s.setImage(s.image());
    EXPECT_TRUE(s.ShouldReload());
    s.WasReloaded();
    s.setHidded(false);
    EXPECT_TRUE(s.ShouldReload());
}

// Trace: setX(40) and setY(30) give a last position of (40, 30). setX(55) keeps 40 as the last x.
// WasReloaded then moves the last position to the current (55, 30).
TEST(SpriteSetters, FirstMoveSetsLastPositionToTheNewValueLaterMovesToThePrevious) {
    SMSprite s;
    int lx = -1, ly = -1;
    s.setX(40);
    s.setY(30);
    s.GetLastPosition(lx, ly);
    EXPECT_EQ(lx, 40);
    EXPECT_EQ(ly, 30);
    s.setX(55);
    s.GetLastPosition(lx, ly);
    EXPECT_EQ(lx, 40);
    s.WasReloaded();
    s.GetLastPosition(lx, ly);
    EXPECT_EQ(lx, 55);
    EXPECT_EQ(ly, 30);
}

TEST(SpriteSetters, RectanglesTouchingOnEdgesOverlap) {
    // Tokens of 70 at 75 and 145 touch; at 75 and 146 they do not.
    SMSprite a, b;
    a.setImage(Solid(70, 70, kRed));
    b.setImage(Solid(70, 70, kRed));
    a.setX(75);
    b.setX(145);
    // A spans x 75 to 144, so an edge at 145 touches it. The 146 case is checked both ways round
    // so the result does not depend on which sprite asks.
    EXPECT_TRUE(a.IntersectWith(b, false));
    b.setX(146);
    EXPECT_FALSE(a.IntersectWith(b, false));
    EXPECT_FALSE(b.IntersectWith(a, false));
}

// A (order 2) covers 20 to 29 and B (order 1) covers 25 to 34. (27, 27) lies in both, so it shows
// the higher order; (32, 32) lies in B alone. Dropping A to order 0 puts B on top in the overlap,
// while A's own corner at (22, 22) stays red.
TEST_F(Fixture, DrawsByAscendingOrder) {
    auto a = Add(20, 20, kRed, 2);
    auto b = Add(25, 25, kGreen, 1);
    surface.Reload();
    EXPECT_EQ(At(surface, 27, 27), kRed);
    EXPECT_EQ(At(surface, 32, 32), kGreen);
    a->setOrder(0);
    surface.Reload();
    EXPECT_EQ(At(surface, 27, 27), kGreen);
    EXPECT_EQ(At(surface, 22, 22), kRed);
}

// A (order 1) moves from (20, 20) to (80, 20); B (order 2) stands where the table says. Only
// A's two places are painted again: B there, and nowhere else (a smudge on B elsewhere stays).
TEST(SurfaceReload, RepaintsOnlyThePlacesAChangedSpriteLeftAndTakes) {
    // far: a pixel of B outside both places; over: one inside a place (when B reaches one).
    struct Case { int bx, by; bool drawn; int farX, farY, overX, overY; const char* what; };
    // Trace of the first row: B at (25, 25) covers 25 to 34, which overlaps A's old place at 20 to
    // 29. (27, 27) lies inside that place, and (33, 33) lies in B but outside both of A's places.
    const Case cases[] = {
        {25, 25, true, 33, 33, 27, 27, "over the old place"},
        {85, 15, true, 93, 16, 86, 21, "over the new place"},
        {30, 20, false, 30, 20, 0, 0, "sharing the old place's edge"},
        {30, 30, false, 30, 30, 0, 0, "sharing its corner"},
        {70, 20, false, 79, 29, 0, 0, "sharing the new place's edge"},
        {50, 50, false, 55, 55, 0, 0, "apart from both"},
    };
    // Each case builds its own surface, so smudges and counts from one row never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SMSpriteSurface surface;
        surface.resize(200, 120);
        surface.SetBackdrop(Solid(200, 120, kBack));
        auto a = std::make_shared<SMSprite>();
        a->setImage(Solid(10, 10, kRed));
        a->setX(20);
        a->setY(20);
        a->setOrder(1);
        auto b = std::make_shared<SMSprite>();
        b->setImage(Solid(10, 10, kBlue));
        b->setX(c.bx);
        b->setY(c.by);
        b->setOrder(2);
        surface.AddSprite(a);
        surface.AddSprite(b);
        surface.Reload();
        a->setX(80);
        // The far pixel is always smudged and must survive, which proves the repaint stayed within
        // A's two places. The over pixel is smudged only where B is expected to be drawn again.
        Smudge(surface, c.farX, c.farY);
        if (c.drawn) Smudge(surface, c.overX, c.overY);
        surface.Reload();
        // A is always drawn at its new place. B is counted only when it overlaps one of A's
        // places; edge or corner contact alone is expected not to count.
        EXPECT_EQ(surface.LastDrawn(), c.drawn ? 2 : 1);
        EXPECT_EQ(surface.LastErased(), 1);
        EXPECT_EQ(At(surface, c.farX, c.farY), kSmudge);
        // (21, 21) lies in A's old place and must show the backdrop again; (81, 21) lies in the
        // new place.
        EXPECT_EQ(At(surface, 21, 21), kBack);
        EXPECT_EQ(At(surface, 81, 21), kRed);
        if (c.drawn) {
            // Where B lies over a repainted place it is drawn again, above A's new place.
            EXPECT_EQ(At(surface, c.overX, c.overY), kBlue);
        }
        // B's own setters marked it once, and the first Reload cleared that mark. Redrawing B as
        // an overlapper must leave it unmarked.
        EXPECT_FALSE(b->ShouldReload());
    }
}

// A picture with a translucent mask, so blending is seen.
std::shared_ptr<fw::Picture> Translucent(int w, int h, QColor c) {
    // The mask's top h / 2 rows are filled with grey, so the picture blends there; for h = 13 that
    // is 6 rows.
    auto p = Solid(w, h, c);
    p->Mask().Graphics().ForeColor = QColor(110, 110, 110);
    p->Mask().Graphics().FillRect(0, 0, w, h / 2);
    return p;
}

// The picture a full redraw would give: the backdrop, then every shown sprite by order.
QImage FullRedraw(SMSpriteSurface& surface) {
    // Builds the reference image from scratch: transparent, then Back(), then every shown sprite
    // by order.
    QImage out(surface.BackingImage().size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    fw::Graphics g(&out);
    g.DrawPicture(*surface.Back(), 0, 0);
    std::vector<SMSprite*> shown;
    for (const auto& s : surface.Sprites())
        if (!s->hidded()) shown.push_back(s.get());
    // A stable sort keeps sprites with equal order in Sprites() sequence, so the surface must
    // break ties the same way for the images to match.
    std::stable_sort(shown.begin(), shown.end(), [](SMSprite* a, SMSprite* b) { return a->order() < b->order(); });
    for (SMSprite* s : shown) g.DrawPicture(*s->image(), s->x(), s->y());
    return out;
}

TEST_F(Fixture, EveryReloadLeavesWhatAFullRedrawWouldDrawingOnlyWhatChanged) {
    // The fixed seed makes every failing round repeat on the next run.
    std::mt19937 rng(7);
    std::vector<std::shared_ptr<SMSprite>> all;
    const QColor colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 12; ++i) {
        // x ranges over 0 to 179, y over 0 to 99 and the size over 10 to 24, so some sprites cross
        // the surface's edges. Using i as the order makes the starting orders distinct.
        auto s = Add(int(rng() % 180), int(rng() % 100), colours[i % 3], i, 10 + int(rng() % 15));
        // Odd sprites become translucent in the next colour, so the drawing order shows in the
        // blended pixels.
        if (i % 2) s->setImage(Translucent(s->width(), s->height(), colours[(i + 1) % 3]));
        all.push_back(s);
    }
    surface.Reload();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        SMSprite& s = *all[rng() % all.size()];
        switch (rng() % 4) {
        // -5 to 184 lets a sprite reach past the left and right edges.
        case 0: s.setX(int(rng() % 190) - 5); break;
        case 1: s.setY(int(rng() % 110) - 5); break;
        case 2: s.setHidded(!s.hidded()); break;
        // Orders 0 to 19 against twelve sprites make ties likely, which tests the tie order that
        // FullRedraw assumes.
        default: s.setOrder(int(rng() % 20)); break;
        }
        surface.Reload();
        // Each round changes a single sprite, so at most one old place is erased.
        EXPECT_LE(surface.LastErased(), 1);
        // ASSERT stops at the first round that differs, and SCOPED_TRACE reports which round it
        // was.
        ASSERT_EQ(surface.BackingImage(), FullRedraw(surface));
    }
}

// Moving a sprite down must restore the backdrop where it stood.
TEST_F(Fixture, OldPlaceIsErasedFromTheBackdrop) {
    auto a = Add(20, 20, kRed, 1);
    surface.Reload();
    a->setY(60);
    surface.Reload();
    EXPECT_EQ(At(surface, 25, 25), kBack);
    EXPECT_EQ(At(surface, 25, 65), kRed);
}

// A covers 20 to 29 on both axes, B covers x 25 to 34 and y 20 to 29, and C covers x 27 to 36 and
// y 25 to 34. After A leaves, three sprites are drawn: A at its new place, and B and C over its
// old one.
TEST_F(Fixture, OverlappingSpritesAreDrawnAgainInTheirOrderWhereTheChangeIs) {
    // Only A moves; B and C overlap A's old place, C above B.
    auto a = Add(20, 20, kRed, 5);
    auto b = Add(25, 20, kGreen, 3);
    auto c = Add(27, 25, kBlue, 4);
    surface.Reload();
    a->setX(150);
    surface.Reload();
    EXPECT_EQ(surface.LastDrawn(), 3);
    // (26, 21) lies above C's top row at 25, so only B covers it there.
    EXPECT_EQ(At(surface, 26, 21), kGreen);
    EXPECT_EQ(At(surface, 28, 26), kBlue);  // C is drawn over B
    EXPECT_EQ(At(surface, 21, 21), kBack);
}

// Hiding a sprite counts as one erase and no draw, and Reload still clears its mark.
TEST_F(Fixture, HiddenSpriteIsErasedNotDrawnAndUnmarked) {
    auto a = Add(20, 20, kRed, 1);
    surface.Reload();
    a->setHidded(true);
    surface.Reload();
    EXPECT_EQ(At(surface, 25, 25), kBack);
    EXPECT_FALSE(a->ShouldReload());
    EXPECT_EQ(surface.LastDrawn(), 0);
    EXPECT_EQ(surface.LastErased(), 1);
}

TEST_F(Fixture, ReloadWithoutChangeDrawsNothing) {
    Add(20, 20, kRed, 1);
    surface.Reload();
    // The smudge inside an unchanged sprite survives, which shows nothing was painted.
    Smudge(surface, 25, 25);
    surface.Reload();
    EXPECT_EQ(At(surface, 25, 25), kSmudge);
    EXPECT_EQ(surface.LastDrawn(), 0);
}

TEST_F(Fixture, NewBackdropRedrawsEverySpriteOverIt) {
    Add(20, 20, kRed, 1);
    Add(100, 50, kGreen, 2);
    surface.Reload();
    // The whole surface is smudged, and SetBackdrop alone, with no Reload, must repaint the
    // backdrop and both sprites. (150, 100) lies outside every sprite, so it shows the new
    // backdrop.
    Smudge(surface, 0, 0, 200, 120);
    surface.SetBackdrop(Solid(200, 120, kBlue));
    EXPECT_EQ(At(surface, 25, 25), kRed);
    EXPECT_EQ(At(surface, 105, 55), kGreen);
    EXPECT_EQ(At(surface, 150, 100), kBlue);
}

TEST_F(Fixture, PaintingOnlyCopiesTheBackingImage) {
    auto a = Add(20, 20, kRed, 1);
    surface.Reload();
    a->setX(60);
    // A paint event copies the backing image without running Reload, so A still shows at its old
    // place and keeps its mark.
    surface.grab();  // runs a paint event
    EXPECT_TRUE(a->ShouldReload());
    EXPECT_EQ(At(surface, 25, 25), kRed);
}

TEST_F(Fixture, RemoveHiddenSpriteAndNilSprites) {
    auto a = Add(20, 20, kRed, 1);
    auto b = Add(60, 20, kRed, 2);
    // A null sprite is expected not to be added.
    surface.AddSprite(nullptr);
    EXPECT_EQ(surface.Sprites().size(), 2u);
    // With nothing hidden, RemoveHiddenSprite removes nothing. Later it removes just the hidden
    // sprites and keeps the rest in their order.
    surface.RemoveHiddenSprite();
    EXPECT_EQ(surface.Sprites().size(), 2u);
    b->setHidded(true);
    surface.RemoveHiddenSprite();
    ASSERT_EQ(surface.Sprites().size(), 1u);
    EXPECT_EQ(surface.Sprites()[0], a);
    a->setHidded(true);
    surface.RemoveHiddenSprite();
    EXPECT_TRUE(surface.Sprites().empty());
}

TEST(SurfaceWithoutBackdrop, ReloadDrawsNothingAndKeepsTheMarks) {
    SMSpriteSurface surface;
    surface.resize(50, 50);
    auto s = std::make_shared<SMSprite>();
    s->setImage(Solid(10, 10, kRed));
    s->setX(5);
    surface.AddSprite(s);
    // Without a backdrop, Reload paints nothing, leaves the backing pixel at alpha 0 and keeps the
    // sprite marked. The first SetBackdrop then draws it.
    surface.Reload();
    EXPECT_TRUE(s->ShouldReload());
    EXPECT_EQ(surface.BackingImage().pixelColor(7, 3).alpha(), 0);
    surface.SetBackdrop(Solid(50, 50, kBack));
    EXPECT_EQ(At(surface, 7, 3), kRed);
}

TEST_F(Fixture, SpriteWithoutImageIsSkipped) {
    auto s = std::make_shared<SMSprite>();
    s->setX(10);
    surface.AddSprite(s);
    Add(20, 20, kRed, 1);
    surface.Reload();
    // The imageless sprite is not counted as drawn, yet its mark is cleared like the others'.
    EXPECT_EQ(surface.LastDrawn(), 1);
    EXPECT_FALSE(s->ShouldReload());
}

TEST(Pictures, MaskBlendsAndTheComposedFormIsCached) {
    fw::Picture target(4, 1);
    target.Graphics().ForeColor = QColor(0, 0, 0);
    target.Graphics().FillRect(0, 0, 4, 1);
    auto p = Solid(4, 1, QColor(200, 100, 0));
    EXPECT_FALSE(p->HasMask());
    // Mask semantics per pixel: black is opaque, white leaves the target's black, and 128 grey
    // gives about half of (200, 100, 0) over black, which Near checks.
    fw::Picture& m = p->Mask();  // a new mask is black: still opaque
    m.Graphics().SetPixel(1, 0, QColor(255, 255, 255));
    m.Graphics().SetPixel(2, 0, QColor(128, 128, 128));
    target.Graphics().DrawPicture(*p, 0, 0);
    EXPECT_EQ(At(target, 0, 0), QColor(200, 100, 0));
    EXPECT_EQ(At(target, 1, 0), QColor(0, 0, 0));
    EXPECT_TRUE(Near(At(target, 2, 0), QColor(100, 50, 0)));
    EXPECT_EQ(At(target, 3, 0), QColor(200, 100, 0));

    // This counter is read after the first draw. Drawing again reuses the composed form, while a
    // change to the mask or to the picture's own pixels rebuilds it exactly once per change.
    const auto builds = p->ComposeCount();
    target.Graphics().DrawPicture(*p, 0, 0);
    target.Graphics().DrawPicture(*p, 0, 0);
    EXPECT_EQ(p->ComposeCount(), builds);
    m.Graphics().SetPixel(0, 0, QColor(255, 255, 255));
    target.Graphics().DrawPicture(*p, 0, 0);
    EXPECT_EQ(p->ComposeCount(), builds + 1);
    p->Graphics().SetPixel(3, 0, QColor(1, 2, 3));
    target.Graphics().DrawPicture(*p, 0, 0);
    EXPECT_EQ(p->ComposeCount(), builds + 2);
}

// Every drawing that covers a picture edge to edge reaches its last device row and column: the
// picture holds its size times the density rounded up, while a rectangle's edges round to the
// nearest device pixel (79 at 1.75 is 138.25: 139 rows, one past the rounded edge).
TEST(Pictures, DrawingEdgeToEdgeReachesEveryDevicePixel) {
    const QColor ink(20, 30, 40);
    // Makes a w x h picture at density r, filled edge to edge with ink.
    auto inked = [&](int w, int h, double r) {
        auto p = std::make_unique<fw::Picture>(w, h, 32, r);
        p->Graphics().ForeColor = ink;
        p->Graphics().FillRect(0, 0, w, h);
        return p;
    };
    struct Case {
        const char* what;
        int tol;          // how far a pixel may be from the ink (a scaled drawing blends)
        bool roundEnds;   // the corners' own pixels are not counted
        std::function<void(fw::Picture&, int w, int h)> draw;
    };
    const Case cases[] = {
        {"FillRect", 0, false, [](fw::Picture& p, int w, int h) { p.Graphics().FillRect(0, 0, w, h); }},
        {"FillRoundRect", 0, true,
         [](fw::Picture& p, int w, int h) { p.Graphics().FillRoundRect(0, 0, w, h, 4, 4); }},
        {"a picture of the density", 0, false,
         [&](fw::Picture& p, int w, int h) { p.Graphics().DrawPicture(*inked(w, h, p.Ratio()), 0, 0); }},
        {"a 1x picture", 2, false,
         [&](fw::Picture& p, int w, int h) { p.Graphics().DrawPicture(*inked(w, h, 1), 0, 0); }},
        {"a smaller picture scaled", 2, false,
         [&](fw::Picture& p, int w, int h) {
             // Trace: a width of 79 gives a 40-wide source, which is stretched over the whole 79
             // width.
             auto small = inked((w + 1) / 2, (h + 1) / 2, p.Ratio());
             p.Graphics().DrawPicture(*small, 0, 0, w, h, 0, 0, small->Width(), small->Height());
         }},
    };
    // The densities include fractions where a logical size does not land on whole device pixels; 3
    // x 1 tests the thinnest pictures.
    for (double r : {1.0, 1.25, 1.3, 1.5, 1.75, 2.0, 2.25})
        for (QSize size : {QSize(79, 81), QSize(70, 70), QSize(3, 1), QSize(437, 99)})
            for (const Case& c : cases) {
                const int w = size.width(), h = size.height();
                fw::Picture p(w, h, 32, r);
                p.Graphics().ForeColor = ink;
                c.draw(p, w, h);
                const QImage& img = p.Image();
                // At density 1.75, ceil(3.5) + 1 gives 5 device pixels skipped at each rounded
                // corner.
                const int corner = c.roundEnds ? int(std::ceil(2 * r)) + 1 : 0;
                // Each pixel that differs is unioned into off, so one message gives the bounding
                // box of all of them.
                QRect off;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const bool inCorner = (x < corner || x >= img.width() - corner) &&
                                              (y < corner || y >= img.height() - corner);
                        if (!inCorner && !Near(img.pixelColor(x, y), ink, c.tol)) off |= QRect(x, y, 1, 1);
                    }
                EXPECT_TRUE(off.isEmpty()) << c.what << " at " << r << ", " << w << " x " << h << " (" << img.width()
                                           << " x " << img.height() << " device pixels): not drawn within (" << off.x()
                                           << ", " << off.y() << ") " << off.width() << " x " << off.height();
            }
    // The last logical pixel is every device pixel past its neighbour's.
    for (double r : {1.25, 1.75}) {
        // At density 1.25, 79 logical pixels hold 98.75 device pixels, rounded up to 99. SetPixel
        // on (78, 78) must therefore reach device pixel 98.
        fw::Picture dot(79, 79, 32, r);
        dot.Graphics().SetPixel(78, 78, ink);
        EXPECT_EQ(dot.Image().pixelColor(dot.Image().width() - 1, dot.Image().height() - 1), ink) << r;
    }
}

// The bound on a picture's size counts its device pixels: at a dense screen a size the bound
// allows at 1x is refused when its pixels would pass the bound, whichever way it is made.
TEST(Pictures, TheSizeBoundCountsDevicePixels) {
    constexpr int kBound = 16384;
    // Puts the global density back even when an ASSERT leaves the test early.
    struct Restore {
        double was = fw::Picture::Density();
        ~Restore() { fw::Picture::SetDensity(was); }
    } restore;
    for (double r : {1.0, 1.25, 1.75, 2.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << r);
        // New takes no ratio, so it uses the density set here.
        fw::Picture::SetDensity(r);
        // The longest side whose device pixels stay within the bound.
        int longest = int(kBound / r);
        while (fw::Picture::DeviceLength(longest + 1, r) <= kBound) ++longest;
        // At density 1.75, 16384 / 1.75 truncates to 9362; its 16383.5 device pixels round up to
        // exactly the bound, while 9363 would give 16385.25.
        ASSERT_LE(fw::Picture::DeviceLength(longest, r), kBound);
        auto wide = fw::Picture::New(longest, 1), tall = fw::Picture::New(1, longest);
        ASSERT_TRUE(wide && tall);
        EXPECT_EQ(wide->Image().width(), fw::Picture::DeviceLength(longest, r));
        EXPECT_EQ(tall->Image().height(), fw::Picture::DeviceLength(longest, r));
        // One more logical pixel, in either direction, must be refused.
        EXPECT_FALSE(fw::Picture::New(longest + 1, 1));
        EXPECT_FALSE(fw::Picture::New(1, longest + 1));

        // FromImage judges the image's device size as it is, whatever ratio the image carries: the
        // bound itself is accepted and one pixel past it is refused.
        for (QSize device : {QSize(kBound, 1), QSize(1, kBound), QSize(kBound + 1, 1), QSize(1, kBound + 1)}) {
            QImage img(device, QImage::Format_RGB32);
            img.fill(Qt::black);
            img.setDevicePixelRatio(r);
            const bool within = device.width() <= kBound && device.height() <= kBound;
            EXPECT_EQ(fw::Picture::FromImage(img) != nullptr, within) << device.width() << " x " << device.height();
        }

        // A damaged size, times the density, is no int: the picture is a pixel.
        fw::Picture huge(INT_MAX, INT_MAX, 32, r);
        // Both the logical width and the image itself are 1.
        EXPECT_EQ(huge.Width(), 1);
        EXPECT_EQ(huge.Image().size(), QSize(1, 1));
    }
}

TEST(Pictures, NewPictureIsWhiteAndBadSizesAreRefused) {
    fw::Picture p(3, 2);
    // A new picture is white at depth 32. New returns null for a zero or negative side, and
    // drawing a null picture throws NilObjectException.
    EXPECT_EQ(At(p, 2, 1), QColor(255, 255, 255));
    EXPECT_EQ(p.Depth(), 32);
    EXPECT_EQ(fw::Picture::New(0, 5), nullptr);
    EXPECT_EQ(fw::Picture::New(5, -1), nullptr);
    EXPECT_THROW(p.Graphics().DrawPicture(std::shared_ptr<fw::Picture>(), 0, 0), fw::NilObjectException);
}

}  // namespace
