// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player the game runs with, on SDL2_mixer: every WAV is decoded once and kept, so a sound
// starts within a few milliseconds of the call; one voice, so a new sound cuts off the last.
#pragma once

#include "SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <QString>

struct Mix_Chunk;

class SdlSoundPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    explicit SdlSoundPlayer(QObject *parent = nullptr);
    ~SdlSoundPlayer() override;

    // Opens the device and decodes every .wav in the folder; later plays of those files start at once.
    void preload(const QString &soundsFolder);
    void play(const QString &fullPath) override;

    // False when no sound device could be opened: every play is then silent.
    bool isOpen();

private:
    bool open();
    Mix_Chunk *chunk(const QString &fullPath);
    void onChannelFinished();
    static void channelFinished(int channel);
    void pauseDevice(bool pause);

    bool m_triedOpen = false;
    bool m_open = false;
    bool m_paused = false;
    unsigned int m_device = 0;
    int m_channel = 0;
    QHash<QString, Mix_Chunk *> m_chunks;
};
