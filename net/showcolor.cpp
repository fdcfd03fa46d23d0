/*
 * Shows, in a fixed-size dialog, which token colour the opponent took and which the player
 * therefore holds. The constructor lays out a caption, a 70 x 70 canvas and a name label for each
 * side, plus a default Ok button. ShowTheColor then fills both canvases with masked tokens and
 * both labels with colour names. Ok, Return or Enter closes the window.
 */
#include "net/showcolor.h"

#include "framework/canvas.h"
#include "framework/graphics.h"
#include "framework/guard.h"
#include "framework/picture.h"
#include "sprites/resources.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace wnd {

namespace {

// Each label is vertically centred whatever horizontal alignment the caller passes, and the parent
// owns the new widget.
QLabel* label(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& text, Qt::Alignment a) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    l->setAlignment(a | Qt::AlignVCenter);
    return l;
}

// Canvases are fixed at 70 x 70, the size of the tokens drawn into them.
fw::Canvas* canvas(QWidget* parent, const char* name, int x, int y) {
    auto* c = new fw::Canvas(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, 70, 70);
    return c;
}

// A 70 x 70 token drawn through the token mask.
std::shared_ptr<fw::Picture> token(const std::shared_ptr<fw::Picture>& face) {
    auto p = std::make_shared<fw::Picture>(70, 70, 32);
    // A null face leaves the picture undrawn, and when masque() gives nothing the mask step is
    // skipped.
    if (face) p->Graphics().DrawPicture(face, 0, 0);
    if (auto m = masque()) p->Mask().Graphics().DrawPicture(m, 0, 0);
    return p;
}

// The same, remade from the resources at each density.
std::shared_ptr<fw::Picture> token(std::shared_ptr<fw::Picture> (*face)()) {
    auto p = token(face());
    // The closure keeps the resource function, not the picture, so a remake fetches the face anew.
    p->remake = [face] { return token(face); };
    return p;
}

}  // namespace

showcolor::showcolor() {
    setWindowTitle(QStringLiteral("Couleur des pions"));
    SetWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // A modal dialog frame, but where the platform puts a window by default: beside the game.
    SetPlacement(Placement::Default);
    setFixedSize(343, 192);
    StaticText1 = label(this, "StaticText1", 20, 17, 156, 20, QStringLiteral("Votre opposant a pris les :"), Qt::AlignLeft);
    Canvas1 = canvas(this, "Canvas1", 59, 43);
    StaticText2 = label(this, "StaticText2", 59, 120, 70, 20, QStringLiteral("XXXXX"), Qt::AlignHCenter);
    StaticText3 = label(this, "StaticText3", 200, 17, 123, 20, QStringLiteral("Vous avez donc les :"), Qt::AlignLeft);
    Canvas2 = canvas(this, "Canvas2", 223, 41);
    StaticText4 = label(this, "StaticText4", 223, 120, 70, 20, QStringLiteral("XXXXX"), Qt::AlignHCenter);
    PushButton1 = new QPushButton(QStringLiteral("Ok"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(254, 152, 69, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { fw::Guard("PushButton1.Action", [this] { PushButton1_Action(); }); });
}

void showcolor::ShowTheColor(std::int32_t own) {
    // Only own == 1 counts as blue. With 1, the opponent's canvas gets yellow and "Jaune", and
    // ours gets blue and "Bleu"; 0, -1 or any other value gives the reverse.
    const bool blue = own == 1;
    Canvas1->SetBackdrop(token(blue ? &jaune : &bleu));
    Canvas2->SetBackdrop(token(blue ? &bleu : &jaune));
    StaticText2->setText(blue ? QStringLiteral("Jaune") : QStringLiteral("Bleu"));
    StaticText4->setText(blue ? QStringLiteral("Bleu") : QStringLiteral("Jaune"));
}

void showcolor::PushButton1_Action() { Close(); }

void showcolor::keyPressEvent(QKeyEvent* e) {
    // "Ok" is the default button: Return presses it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // click() emits clicked, so the key goes through the same guarded handler as the mouse.
        PushButton1->click();
        return;
    }
    fw::Window::keyPressEvent(e);
}

// Inside wnd the function named showcolor hides the class, so the return type needs the class
// keyword.
class showcolor& showcolor() { return fw::Instance<class showcolor>(); }

}  // namespace wnd
