// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformServices.h"

#include "GameFiles.h"

#include <QCoreApplication>

PlatformServices::PlatformServices()
{
    QCoreApplication::instance()->installEventFilter(&m_dialogHints);
    QCoreApplication::instance()->installEventFilter(&m_keyboard);
    // From now on, each focus offer to the ground window reaches the keyboard keeper; the callback
    // captures this.
    WindowHints::whenGroundOffered([this] { m_keyboard.groundOffered(); });
}

PlatformServices::~PlatformServices()
{
    // Cleared so that a later focus offer never calls into this destroyed object.
    WindowHints::whenGroundOffered({});
}

Services PlatformServices::services()
{
    Services s;
    s.messages = &m_messages;
    s.fontChooser = &m_fontChooser;
    s.functions = &m_functions;
    s.playback = &m_playback;
    s.beeper = &m_beeper;
    s.folder = &m_folder;
    s.forms = &forms;
    return s;
}

void PlatformServices::preloadSounds()
{
    // The sound paths are looked up in the program folder.
    m_player.preload(GameFiles::soundPaths(m_folder));
}
