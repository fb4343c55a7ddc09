// SPDX-License-Identifier: GPL-3.0-or-later
#include "modFunctions.h"

#include "Failure.h"
#include "RandomSource.h"

#include <cmath>

namespace {

// Converts to a 16-bit integer the way the draws need it: to the nearest, halves to the even one.
qint16 roundHalfEven(double value)
{
    return static_cast<qint16>(std::nearbyint(value));
}

const QString cheerPaths[] = {
    QStringLiteral("\\Sounds\\Applause.wav"),
    QStringLiteral("\\Sounds\\Applause2.wav"),
    QStringLiteral("\\Sounds\\Fanfare.wav"),
    QStringLiteral("\\Sounds\\Yay.wav"),
};

} // namespace

modFunctions::modFunctions(RandomSource &random) : m_random(random)
{}

void modFunctions::LoadLetterTables()
{
    for (int i = 0; i < LetterCount; ++i)
        m_upperLetters[i] = QChar(u'A' + i);
    for (int i = 0; i < LetterCount; ++i)
        m_lowerLetters[i] = QChar(u'a' + i);
    for (int i = 0; i < LetterCount; ++i)
        m_letterSounds[i] = QStringLiteral("\\Sounds\\") + QChar(u'A' + i) + QStringLiteral(".wav");
}

qint16 modFunctions::PickLetterIndex()
{
    m_random.reseedFromClock();
    for (;;) {
        // 26 * r is exact in double; rounding (not truncation) makes 0 and 26 half-width bins,
        // and 26 is drawn again, so A comes out half as often as the other letters.
        const qint16 x = roundHalfEven(26.0 * static_cast<double>(m_random.next()));
        if (x >= 0 && x <= 25)
            return x;
    }
}

QString modFunctions::PickCheerSound()
{
    for (;;) {
        const qint16 x = roundHalfEven(4.0 * static_cast<double>(m_random.next()) + 1.0);
        if (x >= 1 && x <= 4)
            return cheerPaths[x - 1];
    }
}

const QString &modFunctions::read(const Table &table, int index)
{
    if (index < 0 || index >= LetterCount)
        throw Failure::subscriptOutOfRange();
    return table[static_cast<std::size_t>(index)];
}

const QString &modFunctions::UpperLetters(int index) const
{
    return read(m_upperLetters, index);
}
const QString &modFunctions::LowerLetters(int index) const
{
    return read(m_lowerLetters, index);
}
const QString &modFunctions::LetterSounds(int index) const
{
    return read(m_letterSounds, index);
}
