// SPDX-License-Identifier: GPL-3.0-or-later
#include "RandomSource.h"

#include <chrono>

namespace {

// splitmix64: a small, well-mixed step function; good enough for a children's game.
std::uint64_t splitmix(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t clockReading()
{
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

} // namespace

ClockRandomSource::ClockRandomSource() : m_state(clockReading())
{}

void ClockRandomSource::reseedFromClock()
{
    m_state ^= clockReading();
    splitmix(m_state);
}

float ClockRandomSource::next()
{
    // 24 random bits make every single-precision multiple of 2^-24 in [0, 1) equally likely.
    return static_cast<float>(splitmix(m_state) >> 40) * (1.0f / 16777216.0f);
}
