// SPDX-License-Identifier: GPL-3.0-or-later
// The letter tables both play screens draw from, and the game's two random draws.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

class RandomSource;

class modFunctions
{
public:
    static constexpr int LetterCount = 26;

    explicit modFunctions(RandomSource &random);

    // Fills UpperLetters, then LowerLetters, then LetterSounds; every Play refills them.
    void LoadLetterTables();

    // Reseeds, then draws a letter index 0..25; A comes half as often as the others.
    qint16 PickLetterIndex();

    // Draws one of the four cheer paths without reseeding.
    QString PickCheerSound();

    // Table reads; an index outside 0..25 raises "Subscript out of range".
    const QString &UpperLetters(int index) const;
    const QString &LowerLetters(int index) const;
    const QString &LetterSounds(int index) const;

private:
    using Table = std::array<QString, LetterCount>;
    static const QString &read(const Table &table, int index);

    RandomSource &m_random;
    Table m_upperLetters;
    Table m_lowerLetters;
    Table m_letterSounds;
};
