// SPDX-License-Identifier: GPL-3.0-or-later
// The real platform behind the services every window is handed: the clock-seeded random source and the
// letter tables, the program folder, the sound player and the beep, the message boxes and the font
// chooser, and the registry of forms. Tests hand in their fakes instead.
#pragma once

#include "Beeper.h"
#include "FormRegistry.h"
#include "KeyboardKeeper.h"
#include "MessageBoxService.h"
#include "MixingSoundPlayer.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "QtFontChooser.h"
#include "RandomSource.h"
#include "Services.h"
#include "SoundPlayer.h"
#include "WindowHints.h"
#include "modFunctions.h"

class PlatformServices
{
public:
    // Message boxes and the font chooser tell the window manager what they are from now on, and the
    // keyboard stays with the game's windows.
    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices &) = delete;
    PlatformServices &operator=(const PlatformServices &) = delete;
    // Everything but the System Information launcher, which belongs to the shell above.
    Services services();
    // Decodes the game's sounds ahead of need.
    void preloadSounds();

    FormRegistry forms;

private:
    ClockRandomSource m_random;
    modFunctions m_functions{m_random};
    ApplicationProgramFolder m_folder;
    MixingSoundPlayer m_player;
    SystemBeeper m_beeper;
    Playback m_playback{m_player, m_folder, m_functions};
    QtMessageBoxService m_messages;
    QtFontChooser m_fontChooser;
    WindowHints::DialogHints m_dialogHints;
    KeyboardKeeper m_keyboard;
};
