// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player the game runs with, on the desktop's sound server (or SDL2's audio device without
// one) and a small mixer of its own. Each WAV is decoded once and kept for as long as its file stays as
// it was, so a sound starts within a few tens of milliseconds of the call; one voice, so a new sound
// cuts off the last. No call waits on the device or the sound server: the device opens and closes on a
// thread of its own, ahead of need when the pointer moves over a play screen, and closes a few seconds
// into every silence.
#pragma once

#include "DecodedSound.h"
#include "FileStamp.h"
#include "SoundDevice.h"
#include "SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class SoundMixer;

class MixingSoundPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    explicit MixingSoundPlayer(QObject *parent = nullptr);
    ~MixingSoundPlayer() override;

    // Decodes the files ahead of need, so that the first play of each starts at once.
    void preload(const QStringList &fullPaths);
    void play(const QString &fullPath) override;
    void warmUp() override;

    // The device is closed once it has been silent, and not warmed up, this long.
    static constexpr int CloseAfterSilenceMs = 3000;
    SoundDevice::State deviceState() const { return m_device->state(); }
    bool isDeviceOpen() const { return deviceState() == SoundDevice::State::Open; }
    // True while a sound plays, or waits for the device and is still wanted.
    bool isSounding() const;

private:
    struct Kept
    {
        // As the file was when it was decoded.
        FileStamp stamp;
        // Null for a file that cannot be played.
        std::shared_ptr<const DecodedSound> sound;
    };

    std::shared_ptr<const DecodedSound> sound(const QString &fullPath);
    void keepAwake();
    void closeAfterSilence();
    void onCloseTimer();

    std::shared_ptr<SoundMixer> m_mixer;
    std::unique_ptr<SoundDevice> m_device;
    QTimer m_closeTimer{this};
    QHash<QString, Kept> m_kept;
};
