// SPDX-License-Identifier: GPL-3.0-or-later
// A playback stream on the desktop's sound server (PulseAudio, or PipeWire's server of the same
// protocol), kept written a quarter of a second ahead of what the server has taken, so that a player
// held up for a while on a busy machine never lets a sound break up. A new sound is written again over
// what was queued, from a few milliseconds past what the server has taken, so it still starts at once.
// Lives on the sound device's thread.
#pragma once

#include "SoundOutput.h"

#include <pulse/def.h>

#include <chrono>
#include <cstdint>
#include <vector>

class SoundMixer;
class EventFdWakeup;
struct pa_context;
struct pa_io_event;
struct pa_mainloop;
struct pa_stream;

class PulseOutput : public SoundOutput
{
public:
    using Clock = std::chrono::steady_clock;

    // `wakeup` interrupts the waiting of open() and serve(): the main loop watches its descriptor.
    PulseOutput(SoundMixer &mixer, EventFdWakeup &wakeup);
    ~PulseOutput() override;

    // Connects to the server and starts the stream: false when the server refuses, is not there, or
    // does not answer before `giveUp` says so.
    bool open(const std::function<bool()> &giveUp, std::string &why) override;
    // Feeds the stream every few tens of milliseconds; false once the stream or the server has gone.
    bool serve() override;

private:
    bool iterate(std::chrono::milliseconds wait);
    bool good() const;
    void askTiming(Clock::time_point now);
    // Mixes `frames` frames from the mixer's frame `from` on, and writes them at `offset` frames
    // from where `seek` says; all but the first block follow on.
    void write(std::int64_t from, std::int64_t frames, pa_seek_mode_t seek, std::int64_t offset);
    void feed(Clock::time_point now);

    SoundMixer &m_mixer;
    EventFdWakeup &m_wakeup;
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_io_event *m_wakeEvent = nullptr;
    std::vector<std::int16_t> m_buffer;

    // The mixer's frame that is written next.
    std::int64_t m_written = 0;
    // The server's count of the stream's frames less the mixer's.
    std::int64_t m_serverAhead = 0;
    // The mixer's frame that the server had taken when it last told, and when that was.
    std::int64_t m_taken = 0;
    bool m_playing = false;
    Clock::time_point m_takenAt;
    // When the server's last answer came, and when the thread was last woken, as it is for each sound
    // asked for.
    Clock::time_point m_answeredAt;
    Clock::time_point m_wokenAt;
    Clock::time_point m_askedAt;
    bool m_told = false;
    bool m_asking = false;
};
