// SPDX-License-Identifier: GPL-3.0-or-later
// The two playback operations of the game: a sound file by full path, and a letter by its index.
#pragma once

#include <QString>

class modFunctions;
class ProgramFolder;
class SoundPlayer;

class Playback
{
public:
    Playback(SoundPlayer &player, const ProgramFolder &folder, const modFunctions &functions);

    void PlaySoundFile(const QString &path);
    // Plays the program folder followed by LetterSounds(letterIndex).
    void PlayLetterSound(qint16 letterIndex);
    // The pointer moves where a letter may be spoken next: the player gets ready for it.
    void warmUp();

private:
    SoundPlayer &m_player;
    const ProgramFolder &m_folder;
    const modFunctions &m_functions;
};
