// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line. The game itself takes none; --help and --version are answered before
// the toolkit starts, so they need no display and open no window, and anything else is named once on
// standard error and ignored.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace CommandLine {

enum class Request { Play, Help, Version };

// What the arguments ask for, as typed: the toolkit's own options (-platform, -reverse, ...) are still
// among them and must not be read as ours.
Request request(const QStringList &arguments);

// Call first in main. Prints the help or the version on standard output and returns the exit code
// when one was asked for; returns nothing when the game should start.
std::optional<int> answerBeforeStart(int &argc, char **argv);

// The one line for standard error that names what is left once the toolkit has taken its own
// options; empty when nothing is left.
QString ignoredNote(const QStringList &arguments);
// Writes that line, if any, to standard error.
void noteIgnored(const QStringList &arguments);

} // namespace CommandLine
