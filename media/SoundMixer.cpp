// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundMixer.h"

#include <algorithm>
#include <climits>

namespace {
// A sound cut off by the next one fades out over this long, so the cut does not click.
constexpr int CutFadeFrames = DecodedSound::OutputRate * 6 / 1000;
} // namespace

void SoundMixer::start(std::shared_ptr<const DecodedSound> sound)
{
    // What a reused voice held is let go here, after the lock.
    std::shared_ptr<const DecodedSound> released;
    std::lock_guard lock(m_mutex);
    for (Voice &voice : m_voices)
        if (voice.active)
            voice.cutting = true;
    if (!sound)
        return;
    Voice &voice = freeVoice();
    released = std::exchange(voice.sound, std::move(sound));
    voice.active = true;
    voice.position = 0;
    voice.serial = ++m_started;
    voice.asked = Clock::now();
    voice.cutting = false;
    voice.fadedFrames = 0;
}

SoundMixer::Voice &SoundMixer::freeVoice()
{
    Voice *oldest = &m_voices.front();
    for (Voice &voice : m_voices) {
        if (!voice.active)
            return voice;
        if (voice.serial < oldest->serial)
            oldest = &voice;
    }
    // Only when sounds come faster than the fades end: the oldest was the first to be cut off.
    return *oldest;
}

bool SoundMixer::isSounding() const
{
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(), [now](const Voice &voice) {
        return voice.active && !voice.cutting && (voice.position > 0 || now - voice.asked <= MaxStartDelay);
    });
}

void SoundMixer::setOnSilent(std::function<void()> onSilent)
{
    std::lock_guard lock(m_mutex);
    m_onSilent = std::move(onSilent);
}

bool SoundMixer::anyActive() const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [](const Voice &voice) { return voice.active; });
}

void SoundMixer::mix(std::int16_t *out, int frames)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    const bool sounded = anyActive();
    while (frames > 0) {
        const int block = std::min(frames, int(m_mixBuffer.size()));
        mixBlock(out, block, now);
        out += block;
        frames -= block;
    }
    if (sounded && !anyActive() && m_onSilent)
        m_onSilent();
}

void SoundMixer::mixBlock(std::int16_t *out, int frames, Clock::time_point now)
{
    std::fill_n(m_mixBuffer.begin(), frames, 0);
    for (Voice &voice : m_voices) {
        if (voice.active && voice.position == 0 && (voice.cutting || now - voice.asked > MaxStartDelay)) {
            // Cut off before it was heard, or asked for too long ago: it never sounds.
            voice.active = false;
        }
        if (!voice.active)
            continue;
        const DecodedSound &sound = *voice.sound;
        for (int frame = 0; frame < frames && voice.active; ++frame) {
            std::int32_t sample = sound.frameAt(voice.position++);
            if (voice.cutting) {
                // A straight ramp down to nothing, sample by sample, so the cut-off ends without a jump.
                sample = sample * std::max(CutFadeFrames - 1 - voice.fadedFrames, 0) / CutFadeFrames;
                ++voice.fadedFrames;
            }
            m_mixBuffer[std::size_t(frame)] += sample;
            if (voice.position >= sound.frames() || voice.fadedFrames >= CutFadeFrames)
                voice.active = false;
        }
    }
    for (int frame = 0; frame < frames; ++frame)
        out[frame] = std::int16_t(std::clamp<std::int32_t>(m_mixBuffer[std::size_t(frame)], INT16_MIN, INT16_MAX));
}
