// SPDX-License-Identifier: GPL-3.0-or-later
// The system beep.
#pragma once

class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// The desktop's own beep, through the toolkit.
class SystemBeeper : public Beeper
{
public:
    void beep() override;
};
