// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player the game runs with, on SDL2_mixer: every WAV is decoded once and kept, so a sound
// starts within a few milliseconds of the call; one voice, so a new sound cuts off the last.
#pragma once

#include "SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>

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
    // True while the device is open and paused because nothing plays.
    bool isDevicePaused() const;
    // The device is closed once it has been silent this long, and opened again by the next sound.
    static constexpr int CloseAfterSilenceMs = 3000;
    bool isDeviceOpen() const { return m_open; }

private:
    // One mixer channel. The program's single voice moves to a free channel for each new sound, so
    // the sound it cuts off can fade out on its own channel meanwhile.
    struct Channel
    {
        SdlSoundPlayer *owner = nullptr;
        int index = 0;
        // Counts the sounds started on this channel, so a late message about an earlier one is ignored.
        quint64 serial = 0;
        // Set by the user-interface thread; the audio thread then fades the sound out.
        std::atomic<bool> cutting{false};
        // Audio thread only, while the channel plays.
        int fadedFrames = 0;
        bool haltAsked = false;
    };

    bool open();
    bool openDevice();
    void closeDevice();
    Mix_Chunk *chunk(const QString &fullPath);
    Channel &freeChannel();
    void start(Channel &channel, Mix_Chunk *sound);
    void onFaded(int index, quint64 serial);
    void onChannelFinished();
    static void channelFinished(int channel);
    static void fadeEffect(int channel, void *stream, int length, void *data);
    void pauseDevice(bool pause);

    bool m_triedOpen = false;
    // Sound works on this machine: the device opened once.
    bool m_available = false;
    bool m_open = false;
    // The format the kept sounds were decoded for.
    int m_frequency = 0;
    unsigned short m_format = 0;
    int m_channelsOut = 0;
    QTimer m_closeTimer;
    bool m_paused = false;
    unsigned int m_device = 0;
    // The mixer's output: samples a frame, and frames in one cut's fade.
    int m_frameSamples = 2;
    int m_fadeFrames = 0;
    bool m_canFade = false;
    std::array<Channel, 4> m_channels;
    quint64 m_started = 0;
    QHash<QString, Mix_Chunk *> m_chunks;
};
