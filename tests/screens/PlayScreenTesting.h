// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the play screens' tests: scripting questions, a game with a stand-in menu, and
// reading the letters' colours at a glance.
#pragma once

#include "Controls.h"
#include "Fakes.h"
#include "LetterLabel.h"
#include "PlayScreen.h"
#include "StubForm.h"

#include <QList>
#include <QString>

namespace PlayScreenTesting {

// A generator value that PickLetterIndex turns into this letter index.
inline float drawOf(int index)
{
    return float(index) / 26.0f;
}

// The draws of one question: the question letter, then one letter for each of the three other slots.
inline void scriptQuestion(ScriptedRandom &random, int letter, QList<int> others = {})
{
    if (others.isEmpty())
        others = {(letter + 1) % 26, (letter + 2) % 26, (letter + 3) % 26};
    random.values << drawOf(letter);
    for (int other : others)
        random.values << drawOf(other);
}

// A cheer draw that PickCheerSound turns into "\Sounds\Applause.wav".
inline constexpr float ApplauseDraw = 0.1f;

template <typename Screen>
struct Game
{
    FakePlatform platform;
    StubForm menu{QStringLiteral("frmMenu"), platform.services()};
    Screen screen{platform.services()};

    QString soundPath(const QString &relative) const { return platform.folder.fullPath(relative); }
    QString letterSound(int letter) const { return soundPath(platform.functions.LetterSounds(letter)); }
};

inline char colourCode(const QWidget *widget)
{
    switch (Controls::textColor(widget)) {
    case Controls::Black:
        return 'K';
    case Controls::Red:
        return 'R';
    case Controls::Blue:
        return 'B';
    default:
        return '?';
    }
}

// The question's colour, then the four answers': "K" black, "R" red, "B" blue.
inline QString letterColours(const PlayScreen &screen)
{
    QString codes(QChar::fromLatin1(colourCode(screen.questionLabel())));
    for (const LetterLabel *answer : screen.lblAnswer)
        codes += QChar::fromLatin1(colourCode(answer));
    return codes;
}

inline int rightSlot(const PlayScreen &screen)
{
    return AnswerSlots::AnswerSlotTable(screen.QuestionLetter);
}

inline int wrongSlot(const PlayScreen &screen)
{
    return (rightSlot(screen) + 1) % AnswerSlots::SlotCount;
}

} // namespace PlayScreenTesting
