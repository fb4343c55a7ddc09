// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows need from the platform, handed to each of them; tests hand in fakes.
#pragma once

class Beeper;
class FontChooser;
class FormRegistry;
class MessageBoxService;
class Playback;
class ProgramFolder;
class SoundPlayer;
class SystemInfoLauncher;
class modFunctions;

struct Services
{
    MessageBoxService *messages = nullptr;
    FontChooser *fontChooser = nullptr;
    modFunctions *functions = nullptr;
    Playback *playback = nullptr;
    Beeper *beeper = nullptr;
    const ProgramFolder *folder = nullptr;
    FormRegistry *forms = nullptr;
    SystemInfoLauncher *systemInfo = nullptr;
};
