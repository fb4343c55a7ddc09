// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program file lives, and how the game's relative asset paths become full paths.
#pragma once

#include <QString>

class ProgramFolder
{
public:
    virtual ~ProgramFolder() = default;
    // The folder that holds the program file, with no separator at its end.
    virtual QString path() const = 0;

    // Folder + relative path by plain concatenation ("\Sounds\B.wav" style), with the relative
    // path's backslashes turned into this platform's separator; the folder is kept as it is.
    static QString join(const QString &folder, const QString &relativePath);
    QString fullPath(const QString &relativePath) const { return join(path(), relativePath); }
};

// The running program's own folder.
class ApplicationProgramFolder : public ProgramFolder
{
public:
    QString path() const override;
};
