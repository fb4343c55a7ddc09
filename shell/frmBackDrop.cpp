// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmBackDrop.h"

#include "Twips.h"
#include "WindowHints.h"

#include <QScreen>

frmBackDrop::frmBackDrop(const Services &services) : Form(QStringLiteral("frmBackDrop"), services)
{}

WindowRole frmBackDrop::windowRole() const
{
    // A title bar without any button: the user can neither move, resize nor close it. It is the
    // program's taskbar entry while the menu is up. Disabled is not enough under a window manager,
    // which raises and focuses a window it is clicked on: kept below the game's other windows and never
    // taking the focus, a click on it leaves the window in front as it was, keys and all.
    WindowRole role;
    role.inTaskbar = true;
    role.ground = true;
    return role;
}

void frmBackDrop::buildControls(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Pipwick"));
    window->resize(twipsSize(4680, 3195));
    window->setEnabled(false);
}

void frmBackDrop::showFirstTime(QWidget *window)
{
    // Cover the screen, title bar included, even where the window manager does not resize a window that
    // the user may not resize, or where none runs. Window managers answer with the restored frame only;
    // a maximised one keeps the title bar and drops the borders, whose width the bottom edge tells.
    // The backdrop has no restore button, so its restored size is never seen.
    const auto cover = [window](int titleBar) {
        if (QScreen *screen = window->screen())
            window->setGeometry(screen->availableGeometry().adjusted(0, titleBar, 0, 0));
    };
    const auto titleBar = [](const QMargins &frame) { return qMax(0, frame.top() - frame.bottom()); };
    // Told late, the frame still counts where it differs from the one known before: a window manager
    // that maximises a window it may not resize (openbox) leaves it at its size. Moved for nothing, the
    // window would be taken out of its maximised state.
    WindowHints::whenFrameKnown(
        window, [cover, titleBar, placed = titleBar(WindowHints::frameMargins(window))](const QMargins &frame) mutable {
            if (titleBar(frame) != placed)
                cover(placed = titleBar(frame));
        });
    cover(titleBar(WindowHints::frameMargins(window)));
    WindowHints::fillFromServer(window);
    window->showMaximized();
}
