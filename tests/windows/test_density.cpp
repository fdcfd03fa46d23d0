// The game window on a dense screen: the board, its racks and tokens are drawn for the screen's
// density, not a 1x picture enlarged, while everything the player does stays where it was.
// One program, run at several scale factors (QT_SCALE_FACTOR, set by the test's environment): the
// 1x run keeps its picture of the board (QUORRIL_DENSITY_REF), the denser runs compare theirs.
#include "framework/picture.h"
#include "info/about.h"
#include "net/serveur.h"
#include "net/twin.h"
#include "shell/preferences.h"
#include "sprites/endshow.h"
#include "sprites/kxmap.h"
#include "sprites/resources.h"
#include "windows/game.h"

#include "app_fixture.h"
#include "eventually.h"
#include "fake_bonjour.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double Ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

QString ReferencePath() { return QString::fromLocal8Bit(qgetenv("QUORRIL_DENSITY_REF")); }

int Diff(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The share of neighbouring rows (or columns) that are the same pixel for pixel: an image
// enlarged by repeating pixels repeats whole rows and columns, one in two at 2x, one in three
// at 1.5x; a drawing of round shapes at the image's own size hardly ever does.
double RepeatedLines(const QImage& img, bool rows) {
    const int n = rows ? img.height() : img.width(), len = rows ? img.width() : img.height();
    int same = 0;
    for (int i = 1; i < n; ++i) {
        bool equal = true;
        for (int j = 0; j < len && equal; ++j)
            equal = rows ? img.pixel(j, i) == img.pixel(j, i - 1) : img.pixel(i, j) == img.pixel(i - 1, j);
        same += equal;
    }
    return double(same) / (n - 1);
}

// The share of aligned 2 x 2 blocks whose four pixels are not all the same.
double MixedBlocks(const QImage& img) {
    int mixed = 0, blocks = 0;
    for (int y = 0; y + 1 < img.height(); y += 2)
        for (int x = 0; x + 1 < img.width(); x += 2, ++blocks) {
            const QRgb p = img.pixel(x, y);
            mixed += img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p;
        }
    return double(mixed) / blocks;
}

// How sharp the edges are: the sum of the squared steps between neighbouring pixels. A smooth
// enlargement spreads each step over several pixels and so sums to less.
double EdgeEnergy(const QImage& img) {
    double e = 0;
    for (int y = 0; y + 1 < img.height(); ++y)
        for (int x = 0; x + 1 < img.width(); ++x) {
            const int a = qGray(img.pixel(x, y));
            const int dx = qGray(img.pixel(x + 1, y)) - a, dy = qGray(img.pixel(x, y + 1)) - a;
            e += double(dx) * dx + double(dy) * dy;
        }
    return e;
}

class DensityTest : public AppFixture {
protected:
    UseFakeBonjour fakeBonjour;
    void SetUp() override {
        StartQuietApp();
        Preferences& p = store();
        p.SetItem(QStringLiteral("sndBruitage"), fw::Variant(false));
        p.SetItem(QStringLiteral("sndEndgame"), fw::Variant(false));
        p.SetItem(QStringLiteral("clickForJeton"), fw::Variant(false));
        twin().server = true;
        twin().connectServ->NewTrame = [](std::int32_t, std::int32_t, const QString&, const QString&) {};
        game().Launch(QStringLiteral("serveur"), -1);
        ASSERT_EVENTUALLY(k().isVisible() && k().Back() != nullptr);
    }
    KxMap& k() { return *game().KxGrid; }
    bool settle() {
        return QTest::qWaitFor([&] { return !k().animTomberInst->IsRunning() && !k().animReturnInst->IsRunning(); },
                               kEventuallyMs);
    }
    // The lit token dragged by the pointer and let go over a logical point.
    void dropAt(QPoint to) {
        std::shared_ptr<Jeton> t = k().ListSelf->GetActJeton();
        const QPoint from(t->x() + 35, t->y() + 35);
        QTest::mouseMove(&k(), from);
        QTest::mousePress(&k(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&k(), to);
        QTest::mouseRelease(&k(), Qt::LeftButton, {}, to);
    }
    // The same position at every density: our token in column 3, the opponent's in column 4.
    void play() {
        dropAt(QPoint(75 + 70 * 3 + 35, 40));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(k().AcceptsOpponentMove(4, 1));
        k().PlaceJeton(4, 2, 0, 1);
        ASSERT_TRUE(settle());
    }
    // The board as the screen gets it, in device pixels.
    QImage shown() { return k().grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(DensityTest, TheBoardIsDrawnForTheScreensDensity) {
    play();
    const double r = Ratio();
    const QImage img = shown();
    ASSERT_EQ(img.size(), QSize(std::lround(640 * r), std::lround(420 * r)));
    if (r == 1) {
        // The picture the denser runs are measured against.
        ASSERT_FALSE(ReferencePath().isEmpty());
        ASSERT_TRUE(img.save(ReferencePath(), "PNG"));
        return;
    }
    QImage ref(ReferencePath());
    ASSERT_FALSE(ref.isNull()) << "no 1x picture at " << ReferencePath().toStdString();
    ref = ref.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ref.size(), QSize(640, 420));

    // Not a 1x picture with its pixels repeated (the board's own plain strips between the
    // holes repeat a few columns)...
    EXPECT_LT(RepeatedLines(img, true), 0.1);
    EXPECT_LT(RepeatedLines(img, false), 0.2);
    if (r == 2) EXPECT_GT(MixedBlocks(img), 0.2);
    // ...nor one smoothly enlarged: the edges are sharper than such an enlargement's.
    const QImage smooth = ref.scaled(img.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(EdgeEnergy(img), 1.2 * EdgeEnergy(smooth)) << "smooth enlargement " << EdgeEnergy(smooth);

    // Brought down to 1x, it is the 1x picture, within the blur of the bringing down.
    const QImage halved = img.scaled(ref.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    int far = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const int d = Diff(halved.pixel(x, y), ref.pixel(x, y));
            total += d;
            far += d > 48;
        }
    EXPECT_LT(total / (ref.width() * ref.height()), 3.0);
    EXPECT_LT(far, ref.width() * ref.height() / 100);
    std::printf("ratio %.2f: repeated rows %.3f, columns %.3f, mixed blocks %.3f, edges %.0f vs smooth %.0f, "
                "halved mean difference %.3f, far %d\n",
                r, RepeatedLines(img, true), RepeatedLines(img, false), MixedBlocks(img), EdgeEnergy(img),
                EdgeEnergy(smooth), total / (ref.width() * ref.height()), far);
}

TEST_F(DensityTest, ADropLandsInTheColumnClickedAndIsDrawnThere) {
    const double r = Ratio();
    for (int col : {0, 5, 6}) {
        SCOPED_TRACE(col);
        ASSERT_TRUE(k().GameMain);
        dropAt(QPoint(75 + 70 * col + 35, 40));
        ASSERT_TRUE(settle());
        EXPECT_EQ(k().gameMap.CountJeton(col), 1);
        // Our token's centre shows in the device pixels under the column's lowest hole.
        const QImage img = shown();
        const QRgb centre = img.pixel(std::lround((75 + 70 * col + 35) * r), std::lround((350 + 35) * r));
        const QRgb face = (k().CouleurSelf < 0 ? jaune() : bleu())->Pixel(35, 35);
        EXPECT_LE(Diff(centre, face), 8);
        k().PlaceJeton(col == 0 ? 1 : 0, 2, 0, k().CouleurAdv);
        ASSERT_TRUE(settle());
    }
}

// What is drawn outside the board is drawn at the same density: the end-of-game score text
// and the about window's credits.
TEST_F(DensityTest, TheScoreTextAndTheCreditsHaveTheScreensDetail) {
    const double r = Ratio();
    auto text = EndShow::BuildPicturedText(QStringLiteral("Coup : 8"));
    EXPECT_EQ(text->Mask().Image().width(), int(std::ceil(text->Width() * r - 1e-6)));
    auto& credits = about();
    credits.Show();
    ASSERT_EVENTUALLY(credits.Canvas1->Backdrop() != nullptr);
    EXPECT_EQ(credits.Canvas1->Backdrop()->Image().width(), std::lround(300 * r));
    const QImage shownCredits = credits.Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shownCredits.width(), std::lround(300 * r));
    if (r == 2) {
        EXPECT_GT(MixedBlocks(text->Mask().Image().convertToFormat(QImage::Format_RGB32)), 0.01);
        EXPECT_GT(MixedBlocks(shownCredits), 0.02);
    }
}

// A frame moved to a screen of another density draws everything again for it: the board,
// its tokens and the lit token at the new density, and back on the first screen as before.
TEST_F(DensityTest, AFrameMovedToADenserScreenRedrawsForIt) {
    QScreen* plainScreen = nullptr;
    QScreen* denseScreen = nullptr;
    for (QScreen* s : QGuiApplication::screens()) (s->devicePixelRatio() == 1 ? plainScreen : denseScreen) = s;
    if (!plainScreen || !denseScreen) GTEST_SKIP() << "no plain and dense screens (the run with two-densities.json has them)";
    QWidget& frame = app->FrameWindow();
    auto moveTo = [&](QScreen* s) {
        frame.windowHandle()->setScreen(s);
        frame.windowHandle()->setGeometry(QRect(s->geometry().topLeft() + QPoint(20, 20), frame.size()));
    };
    moveTo(plainScreen);
    ASSERT_EVENTUALLY(k().devicePixelRatioF() == 1 && k().Back()->Ratio() == 1);
    play();
    const QImage before = shown();
    moveTo(denseScreen);
    ASSERT_EVENTUALLY(k().devicePixelRatioF() == 2 && k().Back()->Ratio() == 2);
    for (const auto& s : k().Sprites()) EXPECT_EQ(s->image()->Ratio(), 2);
    const QImage dense = shown();
    ASSERT_EQ(dense.size(), QSize(1280, 840));
    EXPECT_GT(MixedBlocks(dense), 0.2);
    EXPECT_LT(RepeatedLines(dense, true), 0.1);
    // Clicks still land in the column under the pointer.
    dropAt(QPoint(75 + 70 * 6 + 35, 40));
    ASSERT_TRUE(settle());
    EXPECT_EQ(k().gameMap.CountJeton(6), 1);
    k().PlaceJeton(6, 2, 0, k().CouleurAdv);
    ASSERT_TRUE(settle());

    moveTo(plainScreen);
    ASSERT_EVENTUALLY(k().devicePixelRatioF() == 1 && k().Back()->Ratio() == 1);
    const QImage plain = shown();
    ASSERT_EQ(plain.size(), before.size());
    // The racks, each a token shorter, and the column played on the dense screen aside, the
    // board is as it was, pixel for pixel.
    const QRect board(77, 0, 563 - 77, 420), played(75 + 70 * 6, 0, 70, 420);
    int differ = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (board.contains(x, y) && !played.contains(x, y) && plain.pixel(x, y) != before.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

}  // namespace
