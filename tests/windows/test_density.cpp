// The game window on a dense screen: the board, its racks and tokens are drawn for the screen's
// density, not a 1x picture enlarged, while everything the player does stays where it was.
// One program, run at several scale factors (QT_SCALE_FACTOR, set by the test's environment): the
// 1x run keeps its picture of the board (QUORRIL_DENSITY_REF), the denser runs compare theirs.
#include "framework/graphics.h"
#include "framework/picture.h"
#include "info/about.h"
#include "net/serveur.h"
#include "net/twin.h"
#include "shell/preferences.h"
#include "sprites/endshow.h"
#include "sprites/kxmap.h"
#include "sprites/resources.h"
#include "windows/game.h"
#include "windows/outilcontain.h"

#include "app_fixture.h"
#include "eventually.h"
#include "fake_bonjour.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <climits>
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
    // Our lit token dropped in a column, then the opponent's token in another, both landed.
    void exchange(int ours, int theirs) {
        dropAt(QPoint(75 + 70 * ours + 35, 40));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(k().AcceptsOpponentMove(theirs, k().CouleurAdv));
        k().PlaceJeton(theirs, 2, 0, k().CouleurAdv);
        ASSERT_TRUE(settle());
    }
    // The same position at every density: our token in column 3, the opponent's in column 4.
    void play() { exchange(3, 4); }
    // The board as it paints itself, in device pixels: painted again whole for the grab, so
    // what a partial repaint left on the screen does not show here (Screen below reads that).
    QImage shown() { return k().grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The X server's pixels of the whole screen: what the player sees, where a grab of the board
// would paint it again, whole, and so hide what a partial repaint left behind.
struct Screen {
    QImage pixels;
    // The top left of the board's backing image in them.
    QPoint at;
    // How many of the backing's device pixels within area (every step-th row) the screen shows
    // otherwise, were the backing at this place; where, the box around them.
    int Differ(const QImage& backing, const QRect& area, QPoint place, int step = 1, QRect* where = nullptr) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); y += step)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPoint s(x + place.x(), y + place.y());
                if (!pixels.rect().contains(s) || (pixels.pixel(s) & 0xffffff) != (backing.pixel(x, y) & 0xffffff)) {
                    ++n;
                    if (where) *where |= QRect(x, y, 1, 1);
                }
            }
        return n;
    }
};

// The screen now. The board's device place is its logical place times the density, give or
// take the rounding of the frames around it: the one within a few pixels where the screen
// matches the backing best.
Screen ReadScreen(QWidget& board, const QImage& backing, const QRect& area) {
    QScreen* screen = board.screen();
    const double r = board.devicePixelRatioF();
    Screen s;
    s.pixels = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint g = board.mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    const QPoint guess(int(std::lround(g.x() * r)), int(std::lround(g.y() * r)));
    int best = INT_MAX;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int n = s.Differ(backing, area, guess + QPoint(dx, dy), 5);
            if (n < best) best = n, s.at = guess + QPoint(dx, dy);
        }
    return s;
}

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
    if (r == 2) {
        EXPECT_GT(MixedBlocks(img), 0.2);
    }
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

// A lost game at the end of its show, as the X server shows it (the desktop runs): every device
// pixel of the board as the board holds it, with no line or trail where Qt's rounding of a
// repainted region takes in a device pixel the board's own leaves out; the panel darkens all it
// covers to its last device row and column; and its pictures are drawn to their last device
// pixels, which at a density whose products are not whole are more than the size times it.
TEST_F(DensityTest, ALostGameShowsOnTheScreenAsTheBoardHoldsIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "reads an X server's screen";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->FrameWindow(), kEventuallyMs));
    // The opponent fills column 4 while our tokens go to the sides.
    for (int ours : {0, 6, 0, 6}) {
        exchange(ours, 4);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(k().EndedGame);
    ASSERT_EVENTUALLY(game().endGame && game().endGame->Phase() >= EndShow::kEndPhase);
    // The winning line's pulse goes on until the next game: it stops on its last look, so the
    // board holds still.
    k().animWinnerInst->StopIt();
    const std::shared_ptr<SMSprite> panel = game().endGame->Panel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(game().endGame->Lines().size(), 1u);

    // The panel and its line are black pictures that their masks make see-through: a device
    // pixel left as the picture was made (white) is a light line wherever it reaches the board.
    for (const std::shared_ptr<SMSprite>& sp : {panel, game().endGame->Lines().front()}) {
        const QImage& img = sp->image()->Image();
        QRect white;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xffffff) != 0) white |= QRect(x, y, 1, 1);
        EXPECT_TRUE(white.isEmpty()) << img.width() << " x " << img.height() << " device pixels for "
                                     << sp->width() << " x " << sp->height() << ", not drawn within (" << white.x()
                                     << ", " << white.y() << ") " << white.width() << " x " << white.height();
    }

    const double r = k().devicePixelRatioF();
    const QImage& backing = k().BackingImage();
    // The board's visible part, a device pixel in from its edges, where the frame's own drawing
    // may round into it.
    const QRect area = backing.rect().adjusted(1, 1, -1, -1) &
                       fw::DeviceRect(k().visibleRegion().boundingRect(), r).adjusted(1, 1, -1, -1);
    ASSERT_FALSE(area.isEmpty());
    Screen shot;
    int differ = -1;
    const bool same = QTest::qWaitFor(
        [&] {
            shot = ReadScreen(k(), backing, area);
            differ = shot.Differ(backing, area, shot.at);
            return differ == 0;
        },
        kEventuallyMs);
    if (!qEnvironmentVariableIsEmpty("QUORRIL_DENSITY_SHOT")) {
        shot.pixels.save(qEnvironmentVariable("QUORRIL_DENSITY_SHOT"));
        backing.save(qEnvironmentVariable("QUORRIL_DENSITY_SHOT") + QStringLiteral(".backing.png"));
    }
    QRect where;
    if (!same) shot.Differ(backing, area, shot.at, 1, &where);
    EXPECT_TRUE(same) << differ << " device pixels of the board differ from the screen, within (" << where.x() << ", "
                      << where.y() << ") " << where.width() << " x " << where.height();

    // On the screen, every device pixel of the panel but its rounded corners is dark.
    const QRect place = fw::DeviceRect(QRect(panel->x(), panel->y(), panel->width(), panel->height()), r);
    const int corner = int(std::ceil(12.5 * r)) + 1;
    QRect lit;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            const bool inCorner = (x < place.left() + corner || x > place.right() - corner) &&
                                  (y < place.top() + corner || y > place.bottom() - corner);
            const QRgb c = shot.pixels.pixel(QPoint(x, y) + shot.at);
            if (!inCorner && std::max({qRed(c), qGreen(c), qBlue(c)}) > 160) lit |= QRect(x, y, 1, 1);
        }
    EXPECT_TRUE(lit.isEmpty()) << "light pixels in the panel at (" << place.x() << ", " << place.y() << ") "
                               << place.width() << " x " << place.height() << ", within (" << lit.x() << ", "
                               << lit.y() << ") " << lit.width() << " x " << lit.height();

    // The chat entry in the drawer beside the board, repainted as its caret's blinking repaints
    // it: each of its device pixels is painted anew every time, so the screen stays as it was.
    // A device row or column its picture leaves out takes the antialiased edge of its frame
    // again at each repaint, and grows darker.
    QLineEdit* entry = game().moutil() ? game().moutil()->findChild<QLineEdit*>(QStringLiteral("EditField2")) : nullptr;
    ASSERT_TRUE(entry && entry->isVisible());
    ASSERT_FALSE(entry->hasFocus()) << "a blinking caret would change the screen by itself";
    const double er = entry->devicePixelRatioF();
    const QPoint eg = entry->mapToGlobal(QPoint(0, 0)) - entry->screen()->geometry().topLeft();
    // Its device pixels, and a few around them: the frame's edges may round a pixel either way.
    const QRect near = QRect(QPoint(int(std::floor(eg.x() * er)), int(std::floor(eg.y() * er))),
                             QPoint(int(std::ceil((eg.x() + entry->width()) * er)), int(std::ceil((eg.y() + entry->height()) * er))))
                           .adjusted(-3, -3, 3, 3);
    const auto screenNow = [&] { return entry->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage entryBefore = screenNow();
    ASSERT_TRUE(entryBefore.rect().contains(near));
    for (int i = 0; i < 3; ++i) entry->repaint();
    const QImage entryAfter = screenNow();
    QRect changed;
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x)
            if (entryBefore.pixel(x, y) != entryAfter.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    EXPECT_TRUE(changed.isEmpty()) << "a repaint of the chat entry at (" << near.x() + 3 << ", " << near.y() + 3
                                   << ") changed the screen within (" << changed.x() << ", " << changed.y() << ") "
                                   << changed.width() << " x " << changed.height();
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
