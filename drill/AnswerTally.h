// SPDX-License-Identifier: GPL-3.0-or-later
// The single-player tally: right and wrong answers in two 16-bit counters, and the win rate beside them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

class AnswerTally
{
public:
    enum Entry { Correct = 0, Wrong = 1 };

    qint16 operator[](Entry entry) const { return m_counts[entry]; }

    // Both counters back to 0.
    void reset() { m_counts = {0, 0}; }
    // One more; past 32767 it fails as an overflow and the counter keeps its value.
    void count(Entry entry);
    // Only for setting up a state, e.g. a counter at its limit.
    void set(Entry entry, qint16 value) { m_counts[entry] = value; }

    // "Win Rate: 67%".
    QString winRateText() const { return winRateText(m_counts[Correct], m_counts[Wrong]); }
    // "Win Rate: " and correct / (correct + wrong) as a whole percentage, half rounded up; 0% before any pick.
    static QString winRateText(int correct, int wrong);

private:
    std::array<qint16, 2> m_counts{};
};
