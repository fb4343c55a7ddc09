// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one voice, mixed on SDL's audio thread: a new sound cuts off the last, which fades out
// meanwhile on a voice of its own. Its lock is held only while one block is mixed, a few microseconds,
// so a caller on the user-interface thread never waits on the sound device.
#pragma once

#include "DecodedSound.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class SoundMixer
{
public:
    // A sound that could not start within this long of being asked for is dropped: after a sound
    // server that hung comes back, letters the pointer has long left must not be spoken.
    static constexpr std::chrono::milliseconds MaxStartDelay{500};

    // Cuts off whatever sounds, and starts `sound` when there is one.
    void start(std::shared_ptr<const DecodedSound> sound);
    // True while the last sound plays, or waits to start and is still wanted; a sound that was cut off
    // is past wanting, even while it fades.
    bool isSounding() const;
    // Called on the audio thread each time the last sound has ended.
    void setOnSilent(std::function<void()> onSilent);

    // The audio thread's part: fills `out` with the next frames.
    void mix(std::int16_t *out, int frames);

private:
    using Clock = std::chrono::steady_clock;

    struct Voice
    {
        // Kept after the sound ends, so that it is released on the caller's thread, never the audio
        // thread's.
        std::shared_ptr<const DecodedSound> sound;
        bool active = false;
        // In frames at the output rate.
        std::size_t position = 0;
        quint64 serial = 0;
        Clock::time_point asked;
        bool cutting = false;
        int fadedFrames = 0;
    };

    Voice &freeVoice();
    bool anyActive() const;
    void mixBlock(std::int16_t *out, int frames, Clock::time_point now);

    mutable std::mutex m_mutex;
    std::array<Voice, 4> m_voices;
    quint64 m_started = 0;
    std::array<std::int32_t, 256> m_mixBuffer{};
    std::function<void()> m_onSilent;
};
