// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the libraries beneath the toolkit from starting a D-Bus session bus of their own where the
// desktop offers none.
#pragma once

#include <QProcessEnvironment>

namespace SessionBus {

// Call first in main, before the application object exists. With no bus address given and no bus in
// the runtime folder, libdbus would run dbus-launch, which starts a bus daemon for the display and
// writes its address into the home folder. The program then goes without a bus instead.
void goWithoutIfNone();

// The environment as the program found it, for the programs it starts: they decide about a bus
// for themselves.
QProcessEnvironment environmentForPrograms();

} // namespace SessionBus
