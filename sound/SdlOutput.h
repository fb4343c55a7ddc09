// SPDX-License-Identifier: GPL-3.0-or-later
// SDL2's audio device, for a Linux machine without a sound server (ALSA) and for Windows (WASAPI):
// SDL's own audio thread fills it from the mixer, a few milliseconds at a time. Closed, it lets SDL's
// audio subsystem go as well: the subsystem keeps threads of its own running (ALSA's hotplug poll wakes
// ten times a second).
#pragma once

#include "SoundOutput.h"

#include <SDL_audio.h>

#include <cstdint>

class SoundMixer;
class Wakeup;

class SdlOutput : public SoundOutput
{
public:
    // SDL reads its hints on threads of its own: they are set once, before any output opens.
    static void setHintsOnce();

    // `wakeup` interrupts the waiting of serve().
    SdlOutput(SoundMixer &mixer, Wakeup &wakeup);
    ~SdlOutput() override;

    // SDL's opening cannot be broken off, so it has no use for `giveUp`.
    bool open(const std::function<bool()> &giveUp, std::string &why) override;
    bool serve() override;

private:
    static void fill(void *output, std::uint8_t *stream, int length);

    SoundMixer &m_mixer;
    Wakeup &m_wakeup;
    bool m_initialised = false;
    SDL_AudioDeviceID m_device = 0;
    // SDL's audio thread's own while the device is open: the next frame it mixes.
    std::int64_t m_next = 0;
};
