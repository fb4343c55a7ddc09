// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerTally.h"

#include "Failure.h"

#include <limits>

void AnswerTally::count(Entry entry)
{
    qint16 &counter = m_counts[entry];
    if (counter == std::numeric_limits<qint16>::max())
        throw Failure::overflow();
    ++counter;
}

QString AnswerTally::winRateText(int correct, int wrong)
{
    // The sum is taken in a wider type than the counters, so a tally past 32767 picks still has a rate.
    const qint64 total = qint64(correct) + qint64(wrong);
    if (total <= 0)
        return QStringLiteral("Win Rate: 0%");
    // Whole percent with the half rounded up, in integers: an exact half such as 1 of 200 is never lost
    // to a binary fraction just below it.
    const qint64 percent = (200 * qint64(correct) + total) / (2 * total);
    return QStringLiteral("Win Rate: ") + QString::number(percent) + QStringLiteral("%");
}
