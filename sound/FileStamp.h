// SPDX-License-Identifier: GPL-3.0-or-later
// What a sound file was when it was read: a file that differs in any of these has changed, and is read
// again. The player's one look at files through the system's own calls (POSIX), which tell the time of
// a change to the nanosecond and open a pipe without waiting for a writer.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct FileStamp
{
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &) const = default;

    // The stamp of a regular file as it is now; nothing for anything else, or no file.
    static std::optional<FileStamp> of(const QString &path);
    // The whole of a regular file, and its stamp as it was read; nothing, and the stamp left as it
    // was, for anything else. Never waits: a pipe or device of that name is opened without blocking
    // and then turned down.
    static std::optional<QByteArray> read(const QString &path, FileStamp &stamp);
};
