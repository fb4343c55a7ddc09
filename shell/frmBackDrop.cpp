// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmBackDrop.h"

#include "Twips.h"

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
    window->showMaximized();
}
