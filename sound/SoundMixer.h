// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one voice, mixed on a timeline of output frames: a new sound cuts off the last, which fades
// out meanwhile on a voice of its own. Frame n of the output is the same whenever it is mixed, so an
// output that writes far ahead of what is heard can mix a stretch again once a new sound starts in it.
//
// Two threads meet here and neither ever waits for the other: the caller (the user-interface thread)
// hands each sound over through an atomic mailbox, and the output's thread hands finished sounds back
// through an atomic list, so that a sound is only ever released on the caller's thread. The output's
// side takes no lock, allocates nothing and calls nobody.
#pragma once

#include "DecodedSound.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class SoundMixer
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // A sound that could not start within this long of being asked for is dropped: after a sound
    // server that hung comes back, letters the pointer has long left must not be spoken.
    static constexpr std::chrono::milliseconds MaxStartDelay{500};
    // A sound cut off by the next one fades out over this many frames (6 ms), so the cut does not click.
    static constexpr int CutFadeFrames = DecodedSound::OutputRate * 6 / 1000;

    // `now` tells the time of the caller's calls; the output tells its own time to take().
    explicit SoundMixer(Now now = &Clock::now);
    ~SoundMixer();
    SoundMixer(const SoundMixer &) = delete;
    SoundMixer &operator=(const SoundMixer &) = delete;

    // The caller's side.
    // Cuts off whatever sounds, and starts `sound` when there is one.
    void start(std::shared_ptr<const DecodedSound> sound);
    // True while the last sound plays, or waits to start and is still wanted; a sound that was cut off
    // is past wanting, even while it fades.
    bool isSounding() const;
    // Frames of the last sound that the output has still to play, as far as the caller can tell: its
    // whole length while it waits to start. Zero once it is no longer sounding.
    std::int64_t framesToGo() const;

    // The output's side, from one thread at a time.
    // Takes the sound asked for last, if any, and starts it at frame `at` (cutting off what sounds
    // there): returns true when the frames from `at` on have changed. A sound asked for longer than
    // MaxStartDelay before `now` is dropped, though it still cuts off the others.
    bool take(Clock::time_point now, std::int64_t at);
    // Mixes `frames` frames from frame `from` on into `out`.
    void mix(std::int64_t from, std::int16_t *out, int frames) const;
    // The output has played every frame before `played`: sounds that end before it are handed back.
    void played(std::int64_t played);
    // The output has closed, and the next one starts a timeline of its own: what this one had not
    // played will never be played, and is handed back. A sound asked for meanwhile still waits.
    void stopped();

private:
    struct Request
    {
        std::shared_ptr<const DecodedSound> sound;
        std::uint64_t serial = 0;
        Clock::time_point asked;
        // On the list of requests handed back.
        Request *next = nullptr;
    };
    struct Voice
    {
        Request *request = nullptr;
        std::int64_t start = 0;
        // The frame at which it was cut off, and its fade begins.
        std::int64_t cut = INT64_MAX;
        std::int64_t end() const;
    };

    void handBack(Request *request);
    void releaseHandedBack();

    Now m_now;
    std::atomic<Request *> m_mailbox{nullptr};
    std::atomic<Request *> m_handedBack{nullptr};
    // The last sound the output has started playing, and the last one that ended or was dropped.
    std::atomic<std::uint64_t> m_begun{0};
    std::atomic<std::uint64_t> m_ended{0};
    // Frames of the newest sound still to play, from the output's last look.
    std::atomic<std::int64_t> m_toGo{0};

    // The caller's own.
    std::uint64_t m_lastSerial = 0;
    Clock::time_point m_lastAsked;
    std::int64_t m_lastFrames = 0;

    // The output's own.
    std::array<Voice, 4> m_voices{};
    std::uint64_t m_newest = 0;
};
