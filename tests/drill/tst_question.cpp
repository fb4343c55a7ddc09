// SPDX-License-Identifier: GPL-3.0-or-later
// How a question is built for every letter, what makes one well formed, and how an answer is judged.

#include "AnswerSlots.h"
#include "Failure.h"
#include "Fakes.h"
#include "Question.h"

#include <QTest>

Q_DECLARE_METATYPE(AnswerSlots::Letters)

class tst_Question : public QObject
{
    Q_OBJECT

private slots:
    void everyLetter_data();
    void everyLetter();
    void wellFormed_data();
    void wellFormed();
    void outsideTheTablesFails();
};

// A generator value that PickLetterIndex turns into the given index.
static float drawOf(int index)
{
    return float(index) / 26.0f;
}

void tst_Question::everyLetter_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<int>("slot");
    const char rightSlots[] = "01102320012231301233023131";
    for (int i = 0; i < 26; ++i)
        QTest::addRow("%c", 'A' + i) << i << int(rightSlots[i] - '0');
}

// The right letter stands in its table slot; the others are drawn past every letter already taken,
// and only the right slot judges right.
void tst_Question::everyLetter()
{
    QFETCH(int, letter);
    QFETCH(int, slot);
    QCOMPARE(AnswerSlots::AnswerSlotTable(letter), slot);

    FakePlatform platform;
    const int next = (letter + 1) % 26;
    const int third = (letter + 2) % 26;
    const int fourth = (letter + 3) % 26;
    // The question letter; then each open slot is first offered the question letter and every letter
    // already placed.
    platform.random.values = {drawOf(letter), drawOf(letter), drawOf(next), drawOf(letter), drawOf(next),
                              drawOf(third),  drawOf(letter), drawOf(next), drawOf(third),  drawOf(fourth)};
    Question question;
    question.drawLetter(platform.functions);
    for (int k = 0; k < AnswerSlots::SlotCount; ++k)
        question.fillSlot(k, platform.functions);

    QCOMPARE(int(question.QuestionLetter), letter);
    QCOMPARE(question.rightSlot(), slot);
    QVERIFY(question.isWellFormed());
    for (int k = 0; k < AnswerSlots::SlotCount; ++k)
        QCOMPARE(question.isRight(k), k == slot);
    QVERIFY(!platform.random.exhausted);
    QVERIFY(platform.random.values.isEmpty());
    // One reseed for every draw: each try is a PickLetterIndex of its own.
    QCOMPARE(platform.random.reseeds, platform.random.draws);
}

void tst_Question::wellFormed_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<AnswerSlots::Letters>("answers");
    QTest::addColumn<bool>("wellFormed");
    // E's right slot is 2; A's is 0; Z's is 1.
    QTest::newRow("E in its slot") << 4 << AnswerSlots::Letters{1, 2, 4, 3} << true;
    QTest::newRow("A in its slot") << 0 << AnswerSlots::Letters{0, 25, 1, 2} << true;
    QTest::newRow("Z in its slot") << 25 << AnswerSlots::Letters{24, 25, 0, 1} << true;
    QTest::newRow("E in another slot") << 4 << AnswerSlots::Letters{4, 2, 1, 3} << false;
    QTest::newRow("E twice") << 4 << AnswerSlots::Letters{4, 2, 4, 3} << false;
    QTest::newRow("two answers alike") << 4 << AnswerSlots::Letters{1, 1, 4, 3} << false;
    QTest::newRow("answer past Z") << 4 << AnswerSlots::Letters{1, 26, 4, 3} << false;
    QTest::newRow("answer before A") << 4 << AnswerSlots::Letters{-1, 2, 4, 3} << false;
    QTest::newRow("question past Z") << 26 << AnswerSlots::Letters{1, 2, 4, 3} << false;
}

void tst_Question::wellFormed()
{
    QFETCH(int, letter);
    QFETCH(AnswerSlots::Letters, answers);
    QFETCH(bool, wellFormed);
    Question question;
    question.QuestionLetter = qint16(letter);
    question.AnswerLetters = answers;
    QCOMPARE(question.isWellFormed(), wellFormed);
}

void tst_Question::outsideTheTablesFails()
{
    QVERIFY_THROWS_EXCEPTION(Failure, AnswerSlots::AnswerSlotTable(-1));
    QVERIFY_THROWS_EXCEPTION(Failure, AnswerSlots::AnswerSlotTable(26));
    FakePlatform platform;
    Question question;
    QVERIFY_THROWS_EXCEPTION(Failure, question.isRight(-1));
    QVERIFY_THROWS_EXCEPTION(Failure, question.isRight(4));
    QVERIFY_THROWS_EXCEPTION(Failure, question.fillSlot(4, platform.functions));
    // A letter outside the alphabet has no slot of its own to fill.
    question.QuestionLetter = 26;
    QVERIFY_THROWS_EXCEPTION(Failure, question.fillSlot(0, platform.functions));
}

QTEST_GUILESS_MAIN(tst_Question)
#include "tst_question.moc"
