// SPDX-License-Identifier: GPL-3.0-or-later
// A WAV file decoded for the mixer: mono, signed 16-bit, at the output rate or at a half or a quarter
// of it (a spoken letter holds nothing that needs more), filled in as it plays.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedSound
{
    // The rate every sound is played at.
    static constexpr int OutputRate = 44100;

    // Builds what frameAt() needs for a sound kept at a fraction of the rate, once; frameAt() builds
    // it otherwise on its first call.
    static void prepare();

    // Empty when the bytes are no WAV that SDL can read, or hold no samples.
    static DecodedSound fromWav(QByteArray wav);

    std::vector<std::int16_t> samples;
    // Frames played for each sample kept: 1, 2 or 4.
    int step = 1;
    std::size_t frames() const { return samples.size() * std::size_t(step); }
    // The frame played at `frame`, counted at the output rate.
    std::int32_t frameAt(std::size_t frame) const;
};
