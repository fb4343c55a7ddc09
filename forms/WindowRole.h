// SPDX-License-Identifier: GPL-3.0-or-later
// What a window is to the window manager: what the user may do with it from its frame, whether it has
// a taskbar entry, and whether it is the ground that the game's other windows stand on. No window of
// the game can be minimised: a child who hides one by accident is left with a grey screen.
#pragma once

#include <QFlags>
#include <Qt>

struct WindowRole
{
    enum Action {
        NoAction = 0x0,
        Move = 0x1,
        Resize = 0x2,
        Maximise = 0x4,
        Close = 0x8,
    };
    Q_DECLARE_FLAGS(Actions, Action)

    Actions actions;
    bool inTaskbar = false;
    // Kept below every other window and never given the focus, so a click on it changes nothing.
    bool ground = false;
    // A transient utility window of the program (the introduction): no taskbar entry of its own even
    // where the window manager reads no hint for that.
    bool utility = false;

    // The toolkit's window flags that ask for these buttons; WindowHints says the rest.
    Qt::WindowFlags flags() const
    {
        Qt::WindowFlags f = (utility ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (actions & Close)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (actions & Maximise)
            f |= Qt::WindowMaximizeButtonHint;
        if (ground)
            f |= Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus;
        return f;
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowRole::Actions)
