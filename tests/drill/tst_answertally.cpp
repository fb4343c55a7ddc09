// SPDX-License-Identifier: GPL-3.0-or-later
// The single-player tally: its 16-bit counters and the win rate.

#include "AnswerTally.h"
#include "Failure.h"

#include <QTest>

class tst_AnswerTally : public QObject
{
    Q_OBJECT

private slots:
    void winRate_data();
    void winRate();
    void counterStopsAtItsLimit();
};

void tst_AnswerTally::winRate_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("text");
    // With nothing counted the rate reads 0%, so the empty total must never be divided by.
    QTest::newRow("nothing counted") << 0 << 0 << QStringLiteral("Win Rate: 0%");
    QTest::newRow("1 of 1") << 1 << 0 << QStringLiteral("Win Rate: 100%");
    QTest::newRow("2 of 3 rounds up") << 2 << 1 << QStringLiteral("Win Rate: 67%");
    QTest::newRow("1 of 3 rounds down") << 1 << 2 << QStringLiteral("Win Rate: 33%");
    // 12.5% becomes 13%: halves round up here, not to even.
    QTest::newRow("1 of 8: the half goes up") << 1 << 7 << QStringLiteral("Win Rate: 13%");
    // 0.5% rounds up to 1% the same way.
    QTest::newRow("1 of 200: a half below 1") << 1 << 199 << QStringLiteral("Win Rate: 1%");
    QTest::newRow("0 of 4") << 0 << 4 << QStringLiteral("Win Rate: 0%");
    // The 65534 answers overflow a qint16 total, so the rate has to be worked out in wider
    // arithmetic to come to 50%.
    QTest::newRow("sum past 16 bits") << 32767 << 32767 << QStringLiteral("Win Rate: 50%");
}

void tst_AnswerTally::winRate()
{
    QFETCH(int, correct);
    QFETCH(int, wrong);
    QFETCH(QString, text);
    QCOMPARE(AnswerTally::winRateText(correct, wrong), text);
}

void tst_AnswerTally::counterStopsAtItsLimit()
{
    AnswerTally tally;
    // One below the qint16 maximum, so the first count lands exactly on 32767.
    tally.set(AnswerTally::Correct, 32766);
    tally.count(AnswerTally::Correct);
    QCOMPARE(tally[AnswerTally::Correct], qint16(32767));
    try {
        // This count would pass 32767: it must throw Overflow and leave the counter where it was.
        tally.count(AnswerTally::Correct);
        QFAIL("counting past 32767 must fail");
    } catch (const Failure &failure) {
        QCOMPARE(failure.description(), QStringLiteral("Overflow"));
    }
    QCOMPARE(tally[AnswerTally::Correct], qint16(32767));
    // The other counter is not affected.
    tally.count(AnswerTally::Wrong);
    QCOMPARE(tally[AnswerTally::Wrong], qint16(1));
}

QTEST_GUILESS_MAIN(tst_AnswerTally)
#include "tst_answertally.moc"
