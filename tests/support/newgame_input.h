#pragma once
// The new-game dialog's network guest under a real hand (a test on a desktop of its own).
#include "desktop_input.h"
#include "eventually.h"
#include "windows/newgame.h"

#include <QLineEdit>
#include <QString>

// « Client », « Via IP », then the address typed into the field, once « Réseau » shows them.
inline void typeGuestAddress(wnd::newgame& d, const QString& address) {
    clickOn(d.NetMode[0], QPoint(8, d.NetMode[0]->height() / 2));
    clickOn(d.RadioButton2, QPoint(8, d.RadioButton2->height() / 2));
    ASSERT_EVENTUALLY(d.CltIP->isEnabled());
    // The field's own default is another machine's address: it goes before any key reaches the
    // dialog, so no Return here can ever aim beyond loopback.
    d.CltIP->setText(QStringLiteral("127.0.0.2"));
    clickOn(d.CltIP, d.CltIP->rect().center());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), address});
    ASSERT_EVENTUALLY(d.choosen_ip == address);
}
