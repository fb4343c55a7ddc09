// SPDX-License-Identifier: GPL-3.0-or-later
// Recording stand-ins for the platform, so tests see every box, sound and draw the game makes.
#pragma once

#include "Beeper.h"
#include "FontChooser.h"
#include "FormRegistry.h"
#include "MessageBoxService.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "RandomSource.h"
#include "Services.h"
#include "SoundPlayer.h"
#include "modFunctions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct ShownMessage
{
    QString text;
    MessageStyle style;
    QString title;
};

// Records each box; answers from a script, else with defaultAnswer (Ok for boxes without Yes/No).
class FakeMessageBox : public MessageBoxService
{
public:
    int show(const QString &text, MessageStyle style, const QString &title) override;

    QList<ShownMessage> shown;
    QList<int> answers;
    int defaultAnswer = MessageAnswer::Yes;
    // Runs while the box is "up", e.g. to look at the screen behind it.
    std::function<void(const ShownMessage &)> whileShown;
};

class FakeSoundPlayer : public SoundPlayer
{
public:
    void play(const QString &fullPath) override { played.append(fullPath); }
    QStringList played;
};

class FakeBeeper : public Beeper
{
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

class FakeProgramFolder : public ProgramFolder
{
public:
    explicit FakeProgramFolder(QString folder = QStringLiteral("/games/pipwick")) : m_folder(std::move(folder)) {}
    QString path() const override { return m_folder; }

private:
    QString m_folder;
};

// Returns scripted values in turn; once they run out, falls back to a fixed sequence so long games
// still run, and says so in exhausted.
class ScriptedRandom : public RandomSource
{
public:
    void reseedFromClock() override { ++reseeds; }
    float next() override;

    QList<float> values;
    int reseeds = 0;
    int draws = 0;
    bool exhausted = false;
};

// A font chooser that records the font it was opened with and answers with a scripted choice
// (std::nullopt means Cancel).
class FakeFontChooser : public FontChooser
{
public:
    void showFont(FontChoice &font, QWidget *parent) override;

    QList<FontChoice> openedWith;
    std::optional<FontChoice> choice;
};

// Everything a window needs, faked, with the letter tables filled unless asked not to.
struct FakePlatform
{
    explicit FakePlatform(bool fillTables = true);

    FakeMessageBox messages;
    FakeSoundPlayer player;
    FakeBeeper beeper;
    FakeProgramFolder folder;
    ScriptedRandom random;
    FakeFontChooser fontChooser;
    modFunctions functions{random};
    Playback playback{player, folder, functions};
    FormRegistry forms;

    Services services();
};
