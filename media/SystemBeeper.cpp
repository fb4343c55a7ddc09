// SPDX-License-Identifier: GPL-3.0-or-later
#include "Beeper.h"

#include <QApplication>

// Sounds the platform's alert through Qt; no sound device is opened here.
void SystemBeeper::beep()
{
    QApplication::beep();
}
