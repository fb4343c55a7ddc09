// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseOutput.h"

#include "DecodedSound.h"
#include "EventFdWakeup.h"
#include "SoundMixer.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace {
constexpr int Rate = DecodedSound::OutputRate;
// How far ahead of the server the stream is written: the longest the thread may be held up without a
// gap.
constexpr int AheadFrames = Rate / 4;
// A new sound starts this far past what the server has taken, so that it is there before the server
// needs it.
constexpr int LeadFrames = Rate * 5 / 1000;
// The server's own buffer, as small as the old device's: the stream asks for a low latency at the sink,
// so that a sound written just past what the server has taken is heard a few milliseconds later.
// Everything written beyond it waits in the server's queue of the stream.
constexpr std::uint32_t TargetBytes = Rate * 20 / 1000 * sizeof(std::int16_t);
// What the server told of how far it has taken the stream is taken forward with the clock for at
// most this long: past it the server is taken to stand still, and nothing more is written or started.
constexpr std::chrono::milliseconds TrustTimingFor{150};
// How often the server is asked how far it has taken the stream while it plays.
constexpr std::chrono::milliseconds AskTimingEvery{20};
// How often the stream is fed while nothing wakes its thread: well within the time it is written ahead.
constexpr std::chrono::milliseconds FeedEvery{50};

std::int64_t framesIn(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * Rate / 1000000;
}
} // namespace

PulseOutput::PulseOutput(SoundMixer &mixer, EventFdWakeup &wakeup) : m_mixer(mixer), m_wakeup(wakeup)
{}

PulseOutput::~PulseOutput()
{
    // None of these waits for the server: a server that hangs only leaves its socket unread.
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_wakeEvent)
        pa_mainloop_get_api(m_loop)->io_free(m_wakeEvent);
    if (m_loop)
        pa_mainloop_free(m_loop);
}

bool PulseOutput::good() const
{
    return m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && m_stream
        && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

bool PulseOutput::iterate(std::chrono::milliseconds wait)
{
    if (pa_mainloop_prepare(m_loop, int(std::chrono::duration_cast<std::chrono::microseconds>(wait).count())) < 0)
        return false;
    return pa_mainloop_poll(m_loop) >= 0 && pa_mainloop_dispatch(m_loop) >= 0;
}

bool PulseOutput::open(const std::function<bool()> &giveUp, std::string &why)
{
    m_loop = pa_mainloop_new();
    pa_mainloop_api *api = pa_mainloop_get_api(m_loop);
    m_wakeEvent = api->io_new(
        api, m_wakeup.descriptor(), PA_IO_EVENT_INPUT,
        [](pa_mainloop_api *, pa_io_event *, int, pa_io_event_flags_t, void *self) {
            auto *output = static_cast<PulseOutput *>(self);
            output->m_wakeup.drain();
            output->m_wokenAt = Clock::now();
        },
        this);
    m_context = pa_context_new(api, "Pipwick");
    // Never starts a server of its own: no server, no sound from it.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        why = pa_strerror(pa_context_errno(m_context));
        return false;
    }
    const auto waitFor = [&](const std::function<bool()> &done) {
        while (!done()) {
            const bool contextGood = PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
            if (!contextGood || (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))) {
                why = pa_strerror(pa_context_errno(m_context));
                return false;
            }
            if (giveUp() || !iterate(std::chrono::milliseconds(50))) {
                why = "the sound server did not answer";
                return false;
            }
        }
        return true;
    };
    if (!waitFor([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }))
        return false;

    const pa_sample_spec format{PA_SAMPLE_S16NE, std::uint32_t(Rate), 1};
    m_stream = pa_stream_new(m_context, "Pipwick", &format, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = TargetBytes;
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    if (!m_stream
        || pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        why = pa_strerror(pa_context_errno(m_context));
        return false;
    }
    if (!waitFor([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; }))
        return false;
    m_buffer.resize(std::size_t(AheadFrames + LeadFrames));
    // Silence ahead from the start, and the server's first account of it.
    write(0, AheadFrames, PA_SEEK_RELATIVE, 0);
    askTiming(Clock::now());
    return waitFor([this] { return m_told; });
}

void PulseOutput::askTiming(Clock::time_point now)
{
    // Asked again at a steady pace, and at once for a sound just asked for.
    if (m_asking || (now - m_askedAt < AskTimingEvery && m_askedAt > m_wokenAt))
        return;
    m_askedAt = now;
    pa_operation *asked = pa_stream_update_timing_info(
        m_stream,
        [](pa_stream *stream, int success, void *self) {
            auto *output = static_cast<PulseOutput *>(self);
            output->m_asking = false;
            const pa_timing_info *info = success ? pa_stream_get_timing_info(stream) : nullptr;
            if (!info || info->read_index_corrupt)
                return;
            const Clock::time_point answered = Clock::now();
            // The server's account is of the moment it was made, which a thread held up may hear of
            // long after.
            const pa_usec_t age = std::min<pa_usec_t>(pa_timeval_age(&info->timestamp), 1000000);
            constexpr auto Frame = std::int64_t(sizeof(std::int16_t));
            // Where the stream's frames stand on the server's count against the mixer's: they part
            // when a new sound is written where the server reads.
            if (!info->write_index_corrupt)
                output->m_serverAhead = info->write_index / Frame - output->m_written;
            output->m_taken = info->read_index / Frame - output->m_serverAhead;
            output->m_playing = info->playing != 0;
            output->m_takenAt = answered - std::chrono::microseconds(age);
            output->m_answeredAt = answered;
            output->m_told = true;
        },
        this);
    if (asked) {
        m_asking = true;
        pa_operation_unref(asked);
    }
}

void PulseOutput::write(std::int64_t from, std::int64_t frames, pa_seek_mode_t seek, std::int64_t offset)
{
    while (frames > 0) {
        const int block = int(std::min<std::int64_t>(frames, std::int64_t(m_buffer.size())));
        m_mixer.mix(from, m_buffer.data(), block);
        pa_stream_write(m_stream, m_buffer.data(), std::size_t(block) * sizeof(std::int16_t), nullptr,
                        offset * std::int64_t(sizeof(std::int16_t)), seek);
        seek = PA_SEEK_RELATIVE;
        offset = 0;
        from += block;
        frames -= block;
    }
    m_written = from;
}

void PulseOutput::feed(Clock::time_point now)
{
    askTiming(now);
    const Clock::duration since = now - m_takenAt;
    if (since > TrustTimingFor)
        return;
    const std::int64_t taken = m_taken + (m_playing ? framesIn(since) : 0);
    // After the queue ran dry (the thread was held up for longer than it writes ahead), what is
    // written next goes where the server is.
    m_written = std::max(m_written, taken);
    // A sound is started only once the server has answered since it was asked for: a server that
    // stands still gets nothing that it would play late, once it goes on again.
    //
    // It is written over the queue from a few milliseconds past where the server reads when the data
    // reaches it, however late that is on a busy machine: the new sound is never cut short at its
    // start. On the mixer's timeline it starts past where the server last said it had read, not past
    // the reckoning by the clock: the server takes the stream in blocks, so the clock can run ahead
    // of it, and a sound cut off just after it started would then fade out from a point that the
    // server has not reached, loud straight after silence. Reckoned short of the server, what fades
    // out only skips a few milliseconds ahead.
    const std::int64_t start = m_taken + LeadFrames;
    if (m_answeredAt > m_wokenAt && m_mixer.take(now, start))
        write(start, std::max(m_written, start + LeadFrames) - start, PA_SEEK_RELATIVE_ON_READ, LeadFrames);
    m_mixer.played(taken);
    if (m_written < taken + AheadFrames)
        write(m_written, taken + AheadFrames - m_written, PA_SEEK_RELATIVE, 0);
}

bool PulseOutput::serve()
{
    if (!iterate(FeedEvery) || !good())
        return false;
    feed(Clock::now());
    return true;
}
