// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the keyboard with the game. Some window managers (openbox, xfwm4) give the focus, once a window
// goes, to the topmost window with a taskbar entry: the backdrop, which never takes it, so the keys go
// nowhere until the child clicks. When the window that has the keys goes (a box, the About box, a play
// screen), the window the player goes back to is made active; and when the window manager offers the
// ground window the focus (after a window went, or from its taskbar entry), the game's top window takes
// it instead. Installed on the application.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class KeyboardKeeper : public QObject
{
public:
    // Makes a window active: in front, and with the keys. Tests record it.
    using Activate = std::function<void(QWidget *)>;
    explicit KeyboardKeeper(Activate activate = {}, QObject *parent = nullptr);

    // Where the keys belong: the modal box that is up, else the window most recently active or shown,
    // still on screen, that takes the focus (never the ground). Else nullptr.
    QWidget *topWindow() const;
    // The window manager offers the ground window the focus.
    void groundOffered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteInFront(QWidget *window);
    void returnKeys();

    Activate m_activate;
    // The game's windows, the one most recently in front last.
    QList<QPointer<QWidget>> m_recent;
    bool m_returnQueued = false;
};
