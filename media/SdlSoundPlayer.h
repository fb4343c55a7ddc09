// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player the game runs with, on SDL2's audio device and a small mixer of its own: every WAV
// is decoded once and kept, so a sound starts within a few milliseconds of the call; one voice, so a
// new sound cuts off the last, which fades out meanwhile.
#pragma once

#include "SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class SdlSoundPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    explicit SdlSoundPlayer(QObject *parent = nullptr);
    ~SdlSoundPlayer() override;

    // Decodes every .wav in the folder; later plays of those files start at once.
    void preload(const QString &soundsFolder);
    void play(const QString &fullPath) override;

    // Opens the device if it is closed; false when no sound device could be opened, and every play is
    // then silent.
    bool isOpen();
    // True while the device is open and paused because nothing plays.
    bool isDevicePaused() const;
    // The device is closed once it has been silent this long, and opened again by the next sound.
    static constexpr int CloseAfterSilenceMs = 3000;
    bool isDeviceOpen() const { return m_open; }

    // A decoded sound: mono, signed 16-bit, at the device's rate or at a half or a quarter of it (a
    // spoken letter holds nothing that needs more), filled in as it plays.
    struct Samples
    {
        std::vector<std::int16_t> samples;
        // Frames played for each sample kept: 1, 2 or 4.
        int step = 1;
        std::size_t frames() const { return samples.size() * std::size_t(step); }
        // The frame played at `frame`, counted at the device's rate.
        std::int32_t frameAt(std::size_t frame) const;
    };

private:
    // What plays. The program has one voice, but a sound it cuts off fades out on a voice of its own
    // while the next starts. Touched only with the device locked, or by the audio thread.
    struct Voice
    {
        const Samples *sound = nullptr;
        // In frames at the device's rate.
        std::size_t position = 0;
        quint64 serial = 0;
        bool cutting = false;
        int fadedFrames = 0;
    };

    bool initAudio();
    bool open();
    bool openDevice();
    void closeDevice();
    const Samples *decoded(const QString &fullPath);
    Voice &freeVoice();
    // Audio thread, or with the device locked.
    bool anyVoicePlaying() const;
    // From the user-interface thread, with the device open.
    bool soundsPlaying() const;
    void onSilent();
    void pauseDevice(bool pause);
    static void mix(void *player, std::uint8_t *stream, int length);
    void mixInto(std::int16_t *out, int frames);

    bool m_triedInit = false;
    bool m_initialised = false;
    // The device opened once: sound works on this machine.
    bool m_everOpened = false;
    // The first open failed: there is no device, and every play is silent.
    bool m_deviceFailed = false;
    bool m_open = false;
    unsigned int m_device = 0;
    bool m_paused = false;
    QTimer m_closeTimer;
    int m_fadeFrames = 1;
    std::array<Voice, 4> m_voices;
    quint64 m_started = 0;
    // Unplayable files are kept as null, so they are not read again on every pointer move.
    QHash<QString, std::shared_ptr<const Samples>> m_sounds;
    std::vector<std::int32_t> m_mixBuffer;
};
