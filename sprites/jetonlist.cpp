/*
 * Builds one player's rack of tokens, stacked at one side of the board, and hands them out from
 * the bottom of the stack upwards. GetPictWithGamer makes each 70 x 70 token picture from a colour
 * face and the shared mask. The constructor marks the last token as active. GiveJeton returns the
 * active token and moves on to the one above, and LightJeton gives the new active token the lit
 * face.
 */
#include "sprites/jetonlist.h"

#include "sprites/resources.h"

std::shared_ptr<fw::Picture> GetPictWithGamer(int colour, const QString& kind) {
    auto pic = std::make_shared<fw::Picture>(70, 70);
    const bool dim = kind == QLatin1String("sombre");
    std::shared_ptr<fw::Picture> face;
    // Colour -1 takes the yellow faces and 1 the blue ones; any other colour draws only the mask.
    // Any kind but "sombre" takes the lit face.
    if (colour == -1) face = dim ? jaunePush() : jaune();
    else if (colour == 1) face = dim ? bleuPush() : bleu();
    if (face) pic->Graphics().DrawPicture(*face, 0, 0);
    if (auto m = masque()) pic->Mask().Graphics().DrawPicture(*m, 0, 0);
    pic->remake = [colour, kind] { return GetPictWithGamer(colour, kind); };
    return pic;
}

JetonList::JetonList(int colour, bool light, const QString& side) : mycol_(colour) {
    int x = 0, offset = 0;
    if (side == QLatin1String("left")) {
        x = 7;
    } else if (side == QLatin1String("right")) {
        x = 563;
        offset = 1;
    }
    for (int i = 0; i < kCount; ++i) {
        auto t = std::make_shared<Jeton>();
        const bool lit = i == kCount - 1 && light;
        t->setImage(GetPictWithGamer(colour, lit ? QStringLiteral("clair") : QStringLiteral("sombre")));
        t->setX(x);
        t->setY(10 + 16 * i);
        // The left rack takes even orders and the right rack odd ones, so the two never share an
        // order. For example, index 2 gets y 42 and order 4 on the left, or 5 on the right.
        t->setOrder(2 * i + offset);
        tabJeton_[i] = std::move(t);
    }
    actJeton_ = kCount - 1;
}

void JetonList::GlueOnMap(SMSpriteSurface& map) {
    for (const auto& t : tabJeton_) map.AddSprite(t);
}

std::shared_ptr<Jeton> JetonList::GiveJeton() {
    if (actJeton_ < 0) return nullptr;
    // The rack returns the active token and makes the one above active. After index 0 is given,
    // the index is -1 and the rack answers null. A given token stays in tabJeton_.
    return tabJeton_[actJeton_--];
}

void JetonList::LightJeton() {
    if (actJeton_ >= 0) tabJeton_[actJeton_]->setImage(GetPictWithGamer(mycol_, QStringLiteral("clair")));
}

std::shared_ptr<Jeton> JetonList::GetActJeton() const {
    return actJeton_ < 0 ? nullptr : tabJeton_[actJeton_];
}

std::shared_ptr<Jeton> JetonList::GetJeton(int index) const {
    if (index < 0 || index > GetMaxID()) return nullptr;
    return tabJeton_[index];
}
