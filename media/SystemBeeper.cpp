// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundPlayer.h"

#include <QApplication>

void SystemBeeper::beep()
{
    QApplication::beep();
}
