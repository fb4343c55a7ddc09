// SPDX-License-Identifier: GPL-3.0-or-later
// Where what the mixer mixes is played: the sound device's thread opens an output, serves it for as
// long as the device is wanted, and closes it by destroying it, all on that thread. Every output has
// this one shape, so the thread tries them in turn and serves whichever opened.
#pragma once

#include <functional>
#include <string>

class SoundOutput
{
public:
    SoundOutput() = default;
    virtual ~SoundOutput() = default;
    // An output holds the server's or the device's handles, and they have one owner.
    SoundOutput(const SoundOutput &) = delete;
    SoundOutput &operator=(const SoundOutput &) = delete;

    // Opens the output and starts it playing (silence, while nothing sounds). An output that waits for
    // an answer stops waiting once `giveUp` says so, which it asks each time its thread is woken and
    // every few tens of milliseconds. False, with the reason, when it cannot open.
    virtual bool open(const std::function<bool()> &giveUp, std::string &why) = 0;
    // Plays on, and starts a sound asked for meanwhile, until the thread is woken or the output wants
    // looking after again; false once it has gone (its server or device went away under it).
    virtual bool serve() = 0;
};
