// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one pseudo-random generator: reseeded from the clock, yielding singles in [0, 1).
#pragma once

#include <cstdint>

class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Mixes the current time into the generator's state.
    virtual void reseedFromClock() = 0;
    // The next value r, 0 <= r < 1, in single precision.
    virtual float next() = 0;
};

// The generator the game runs with. A reseed folds the clock reading into the running state, so two
// reseeds within one clock tick carry on from where the generator was instead of repeating a sequence.
class ClockRandomSource : public RandomSource
{
public:
    ClockRandomSource();
    void reseedFromClock() override;
    float next() override;

private:
    std::uint64_t m_state;
};
