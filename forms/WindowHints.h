// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the window manager what each window is, through the freedesktop hints (ICCCM, EWMH and the
// Motif hints that window managers still read), so that the game looks and behaves the same under
// openbox, xfwm4, mutter or a Wayland compositor as on a bare display: only the buttons the design
// gives, taskbar entries only where it gives them, the backdrop always behind, and no window that
// stays minimised.
#pragma once

#include "WindowRole.h"

#include <QMargins>
#include <QObject>

#include <functional>

class QWidget;

namespace WindowHints {

// Before the window is mapped (its Show event): what the user may do with it and whether it has a
// taskbar entry. The ground window is remembered: on Wayland, where no program can keep a window
// below another, the others are made its children, which compositors keep above their parent.
void announce(QWidget *window, const WindowRole &role);

// The frame the window manager gives the window, title bar included, as far as it has told: the
// window's own once told, else the last it told for a window of the same kind; none where no window
// manager runs or none has told yet. Never waits for the window manager.
QMargins frameMargins(QWidget *window);
// Asks the window manager for the frame it will give the window, and calls back each time it tells a
// new one: in answer to the request, before the window is mapped, or as it frames the window. Some window
// managers answer at once, some late, some only as they map the window though they list the request as
// supported (fluxbox): nothing waits for the answer.
void whenFrameKnown(QWidget *window, std::function<void(const QMargins &)> known);

// Whether the window manager keeps the window maximised or full screen, and so places it itself. On X11
// as the window manager says on the window once it manages it, which the toolkit learns only later;
// before that, the state the toolkit asks for is no answer, and the window is not.
bool placedByManager(QWidget *window);

// A window of one flat colour, its palette's Window colour, that covers the whole screen: on X11 the
// display server fills it by itself, so the program keeps no screen-sized picture of it (five megabytes
// and more). Elsewhere, or where the server cannot give the colour a pixel, the toolkit paints it as
// any window.
void fillFromServer(QWidget *window);

// Calls back whenever the window manager offers the ground window the focus, which it never takes:
// after another window went, from its taskbar entry, or on a click. Where the window manager tells no
// program of it (it gives the focus straight to windows that take it), never.
void whenGroundOffered(std::function<void()> offered);

// Brings a window to the front with the keys, through the window manager where one runs. The request
// quotes the X server's time of now: some window managers (xfwm4) pass a request's time on to the server
// as they give the focus, which the server ignores when it is older than its last change of focus, and
// the time the toolkit quotes is that of the last event it read, older than the window manager's own
// change of focus after a window went.
void activate(QWidget *window);

// A minimised window comes back, in front and active.
void bringBack(QWidget *window);
// A window of the game that the window manager minimised comes back at once (from a taskbar, a
// command, or a title-bar button some window managers show whatever the hints say).
void comeBackIfMinimised(QWidget *window);

// Windows that are no form of the game, message boxes and the font chooser: modal, no taskbar entry,
// no minimise or maximise. Installed on the application.
class DialogHints : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace WindowHints
