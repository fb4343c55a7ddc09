// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a waveform file by full path, asynchronously; a new sound cuts off the one playing.
#pragma once

#include <QString>

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Returns at once. A missing or unplayable file, or no sound device, gives silence.
    virtual void play(const QString &fullPath) = 0;
    // A sound may be asked for soon: a player that needs time to get its device ready starts now.
    virtual void warmUp() {}
};
