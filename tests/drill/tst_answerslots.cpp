// SPDX-License-Identifier: GPL-3.0-or-later
// Where the right answer stands for every letter, and how the other slots are drawn.

#include "AnswerSlots.h"
#include "Failure.h"
#include "Fakes.h"

#include <QSet>
#include <QTest>

class tst_AnswerSlots : public QObject
{
    Q_OBJECT

private slots:
    void everyLetter_data();
    void everyLetter();
    void lettersOutsideTheTableFail();
};

// A generator value that PickLetterIndex turns into the given index.
static float drawOf(int index)
{
    return float(index) / 26.0f;
}

void tst_AnswerSlots::everyLetter_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<int>("slot");
    const char rightSlots[] = "01102320012231301233023131";
    for (int i = 0; i < 26; ++i)
        QTest::addRow("%c", 'A' + i) << i << int(rightSlots[i] - '0');
}

// The right letter stands in its table slot; the others are drawn past every letter already taken.
void tst_AnswerSlots::everyLetter()
{
    QFETCH(int, letter);
    QFETCH(int, slot);
    QCOMPARE(AnswerSlots::AnswerSlotTable(letter), slot);

    FakePlatform platform;
    const int next = (letter + 1) % 26;
    const int third = (letter + 2) % 26;
    const int fourth = (letter + 3) % 26;
    // Each open slot is first offered the question letter and every letter already placed.
    platform.random.values = {drawOf(letter), drawOf(next),
                              drawOf(letter), drawOf(next), drawOf(third),
                              drawOf(letter), drawOf(next), drawOf(third), drawOf(fourth)};
    AnswerSlots::Letters answers{};
    for (int k = 0; k < AnswerSlots::SlotCount; ++k)
        answers[std::size_t(k)] = AnswerSlots::letterForSlot(k, qint16(letter), answers, platform.functions);

    QCOMPARE(int(answers[std::size_t(slot)]), letter);
    const QSet<qint16> distinct(answers.begin(), answers.end());
    QCOMPARE(distinct.size(), 4);
    QVERIFY(!platform.random.exhausted);
    // One reseed for every draw: each try is a PickLetterIndex of its own.
    QCOMPARE(platform.random.reseeds, platform.random.draws);
}

void tst_AnswerSlots::lettersOutsideTheTableFail()
{
    QVERIFY_THROWS_EXCEPTION(Failure, AnswerSlots::AnswerSlotTable(-1));
    QVERIFY_THROWS_EXCEPTION(Failure, AnswerSlots::AnswerSlotTable(26));
}

QTEST_GUILESS_MAIN(tst_AnswerSlots)
#include "tst_answerslots.moc"
