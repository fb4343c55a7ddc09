// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundMixer.h"

#include <algorithm>
#include <climits>

SoundMixer::SoundMixer(Now now) : m_now(std::move(now))
{
    // Its filter's table is built on first use: here, so that the output's thread never builds it.
    DecodedSound::prepare();
}

SoundMixer::~SoundMixer()
{
    // Whatever thread ends the mixer, the output no longer mixes.
    for (Voice &voice : m_voices)
        delete voice.request;
    delete m_mailbox.exchange(nullptr);
    releaseHandedBack();
}

std::int64_t SoundMixer::Voice::end() const
{
    if (!request)
        return INT64_MIN;
    const auto whole = start + std::int64_t(request->sound ? request->sound->frames() : 0);
    return std::min(whole, cut == INT64_MAX ? INT64_MAX : cut + CutFadeFrames);
}

void SoundMixer::start(std::shared_ptr<const DecodedSound> sound)
{
    releaseHandedBack();
    auto *request = new Request;
    request->serial = ++m_lastSerial;
    request->asked = m_now();
    m_lastAsked = request->asked;
    m_lastFrames = sound ? std::int64_t(sound->frames()) : 0;
    request->sound = std::move(sound);
    // A request the output has not taken yet is past wanting: it is replaced, and released here.
    delete m_mailbox.exchange(request, std::memory_order_acq_rel);
}

bool SoundMixer::isSounding() const
{
    if (m_lastFrames == 0 || m_ended.load(std::memory_order_acquire) >= m_lastSerial)
        return false;
    return m_begun.load(std::memory_order_acquire) >= m_lastSerial || m_now() - m_lastAsked <= MaxStartDelay;
}

std::int64_t SoundMixer::framesToGo() const
{
    if (!isSounding())
        return 0;
    if (m_begun.load(std::memory_order_acquire) >= m_lastSerial)
        return m_toGo.load(std::memory_order_relaxed);
    return m_lastFrames;
}

void SoundMixer::releaseHandedBack()
{
    Request *request = m_handedBack.exchange(nullptr, std::memory_order_acquire);
    while (request) {
        Request *next = request->next;
        delete request;
        request = next;
    }
}

void SoundMixer::handBack(Request *back)
{
    back->next = m_handedBack.load(std::memory_order_relaxed);
    while (
        !m_handedBack.compare_exchange_weak(back->next, back, std::memory_order_release, std::memory_order_relaxed)) {}
}

bool SoundMixer::take(Clock::time_point now, std::int64_t at)
{
    Request *request = m_mailbox.exchange(nullptr, std::memory_order_acq_rel);
    if (!request)
        return false;
    bool changed = false;
    for (Voice &voice : m_voices) {
        if (!voice.request)
            continue;
        if (voice.start >= at) {
            // Written ahead but never heard: it goes as if it had never been started.
            handBack(voice.request);
            voice = Voice{};
            changed = true;
        } else if (voice.cut > at) {
            voice.cut = at;
            changed = true;
        }
    }
    m_newest = request->serial;
    if (!request->sound || now - request->asked > MaxStartDelay) {
        m_ended.store(request->serial, std::memory_order_release);
        handBack(request);
        return changed;
    }
    // A free voice, or else the one whose sound started first: it was the first to be cut off. Only
    // when sounds come faster than the fades end.
    Voice *voice = &m_voices.front();
    for (Voice &candidate : m_voices) {
        if (!candidate.request) {
            voice = &candidate;
            break;
        }
        if (candidate.start < voice->start)
            voice = &candidate;
    }
    if (voice->request)
        handBack(voice->request);
    *voice = Voice{request, at, INT64_MAX};
    m_toGo.store(voice->end() - at, std::memory_order_relaxed);
    m_begun.store(request->serial, std::memory_order_release);
    return true;
}

void SoundMixer::mix(std::int64_t from, std::int16_t *out, int frames) const
{
    std::fill_n(out, frames, std::int16_t(0));
    const std::int64_t to = from + frames;
    // Each voice is added in turn; a voice at full scale over another clips, as a sum would.
    std::array<const Voice *, 4> sounding{};
    std::size_t count = 0;
    for (const Voice &voice : m_voices)
        if (voice.request && voice.start < to && voice.end() > from)
            sounding[count++] = &voice;
    for (int i = 0; i < frames; ++i) {
        const std::int64_t frame = from + i;
        std::int32_t sum = 0;
        for (std::size_t v = 0; v < count; ++v) {
            const Voice &voice = *sounding[v];
            if (frame < voice.start || frame >= voice.end())
                continue;
            std::int32_t sample = voice.request->sound->frameAt(std::size_t(frame - voice.start));
            if (frame >= voice.cut) {
                // A straight ramp down to nothing, sample by sample, so the cut-off ends without a jump.
                const auto faded = std::int32_t(frame - voice.cut);
                sample = sample * std::max(CutFadeFrames - 1 - faded, 0) / CutFadeFrames;
            }
            sum += sample;
        }
        out[i] = std::int16_t(std::clamp<std::int32_t>(sum, INT16_MIN, INT16_MAX));
    }
}

void SoundMixer::played(std::int64_t played)
{
    for (Voice &voice : m_voices) {
        if (!voice.request)
            continue;
        const std::int64_t end = voice.end();
        if (voice.request->serial == m_newest)
            m_toGo.store(std::max<std::int64_t>(end - played, 0), std::memory_order_relaxed);
        if (end > played)
            continue;
        if (voice.request->serial == m_newest)
            m_ended.store(m_newest, std::memory_order_release);
        handBack(voice.request);
        voice = Voice{};
    }
}

void SoundMixer::stopped()
{
    played(INT64_MAX);
}
