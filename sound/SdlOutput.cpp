// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlOutput.h"

#include "DecodedSound.h"
#include "SoundMixer.h"
#include "Wakeup.h"

#include <SDL.h>

#include <chrono>

namespace {
// 256 frames (5.8 ms) of buffer: a sound's start within a few milliseconds of the call.
constexpr int BufferFrames = 256;
// How often an open device is looked at: a sound server that went away under SDL leaves it stopped for
// good.
constexpr std::chrono::seconds CheckEvery{1};
} // namespace

void SdlOutput::setHintsOnce()
{
    // SDL's hints are not safe to change while they are read.
    [[maybe_unused]] static const bool set = [] {
        // Without this SDL installs its own signal handlers, and the program would ignore SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pipwick");
#ifdef PIPWICK_HAVE_PULSE
        // The sound server is played to without SDL; ALSA alone serves machines without a server. Not
        // the drivers that SDL would try next (sndio, PipeWire's own, OSS): none serves a Debian desktop
        // that the two miss, and each would be tried, and print its failure, on every machine without a
        // server. The environment variable of the same name still wins. Elsewhere (Windows: WASAPI
        // first) SDL's own order stands.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
#endif
        return true;
    }();
}

SdlOutput::SdlOutput(SoundMixer &mixer, Wakeup &wakeup) : m_mixer(mixer), m_wakeup(wakeup)
{}

SdlOutput::~SdlOutput()
{
    // Closing waits for SDL's audio thread, so nothing of the mixer runs on it afterwards.
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    if (m_initialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlOutput::open(const std::function<bool()> &, std::string &why)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        m_initialised = true;
        SDL_AudioSpec want{};
        want.freq = DecodedSound::OutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = BufferFrames;
        want.callback = &SdlOutput::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device wants, so the kept sounds always
        // match it.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (m_device == 0) {
        why = SDL_GetError();
        return false;
    }
    // It plays silence while nothing sounds; it is closed a few seconds into a silence.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

bool SdlOutput::serve()
{
    // SDL's own thread plays: there is nothing to do here but look at the device now and then.
    m_wakeup.wait(CheckEvery);
    return SDL_GetAudioDeviceStatus(m_device) != SDL_AUDIO_STOPPED;
}

void SdlOutput::fill(void *userdata, std::uint8_t *stream, int length)
{
    auto *output = static_cast<SdlOutput *>(userdata);
    const int frames = length / int(sizeof(std::int16_t));
    // What SDL asks for now is heard a buffer later: a new sound starts right here.
    output->m_mixer.take(SoundMixer::Clock::now(), output->m_next);
    output->m_mixer.mix(output->m_next, reinterpret_cast<std::int16_t *>(stream), frames);
    output->m_next += frames;
    output->m_mixer.played(output->m_next);
}
