// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback.h"

#include "ProgramFolder.h"
#include "SoundPlayer.h"
#include "modFunctions.h"

Playback::Playback(SoundPlayer &player, const ProgramFolder &folder, const modFunctions &functions)
    : m_player(player), m_folder(folder), m_functions(functions)
{}

void Playback::PlaySoundFile(const QString &path)
{
    m_player.play(path);
}

void Playback::PlayLetterSound(qint16 letterIndex)
{
    // The index becomes a relative path through LetterSounds, is joined onto the program folder,
    // and is then played as any file.
    PlaySoundFile(m_folder.fullPath(m_functions.LetterSounds(letterIndex)));
}

void Playback::warmUp()
{
    // Only passed on: the player decides what getting ready means.
    m_player.warmUp();
}
