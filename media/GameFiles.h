// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own files in the Sounds folder, read from the one list that the build takes in
// (media/GameFiles.txt): the program, its tests and the package all go by it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ProgramFolder;

namespace GameFiles {

struct Entry
{
    // "letter", "cheer", "wrong-tone", "buzzer" or "animation".
    QString kind;
    // The file's name in the Sounds folder, spelt exactly.
    QString name;
};

const QList<Entry> &all();
// The names of one kind, in the list's order.
QStringList names(const QString &kind);
// Every sound's name (the kinds but the animations).
QStringList sounds();
// Every sound's full path in a program folder.
QStringList soundPaths(const ProgramFolder &folder);

} // namespace GameFiles
