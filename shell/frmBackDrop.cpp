// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmBackDrop.h"

#include "Twips.h"

#include <QScreen>

frmBackDrop::frmBackDrop(const Services &services)
    : Form(QStringLiteral("frmBackDrop"), services)
{
}

QWidget *frmBackDrop::createWindow()
{
    // A title bar without any button: the user can neither move, resize nor close it.
    return new FormWindow(*this, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void frmBackDrop::buildControls(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Pipwick"));
    window->resize(twipsSize(4680, 3195));
    window->setEnabled(false);
}

void frmBackDrop::showFirstTime(QWidget *window)
{
    // Cover the screen even where no window manager honours the maximised state; the backdrop has
    // no restore button, so its restored size is never seen.
    if (QScreen *screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
}
