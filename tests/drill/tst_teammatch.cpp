// SPDX-License-Identifier: GPL-3.0-or-later
// The team match rules: points, the turn alternation, the win at 21 and the close rule.

#include "TeamMatch.h"

#include <QTest>

class tst_TeamMatch : public QObject
{
    Q_OBJECT

private slots:
    void award_data();
    void award();
    void newQuestionsAlternateWhoeverStole();
    void win_data();
    void win();
    void scoresResetOnlyFromALabelReadingZero_data();
    void scoresResetOnlyFromALabelReadingZero();
    void closeRule_data();
    void closeRule();
};

void tst_TeamMatch::award_data()
{
    QTest::addColumn<bool>("blueTurn");
    QTest::addColumn<bool>("stealTurn");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // A first try earns 2 points and a steal 1, and the text says point for 1.
    QTest::newRow("blue first try") << true << false << 2 << QStringLiteral("BLUE TEAM scores 2 points!")
                                    << QStringLiteral("BLUE TEAM SCORES");
    QTest::newRow("blue steal") << true << true << 1 << QStringLiteral("BLUE TEAM scores 1 point!")
                                << QStringLiteral("BLUE TEAM SCORES");
    QTest::newRow("red first try") << false << false << 2 << QStringLiteral("RED TEAM scores 2 points!")
                                   << QStringLiteral("RED TEAM SCORES");
    QTest::newRow("red steal") << false << true << 1 << QStringLiteral("RED TEAM scores 1 point!")
                               << QStringLiteral("RED TEAM SCORES");
}

void tst_TeamMatch::award()
{
    QFETCH(bool, blueTurn);
    QFETCH(bool, stealTurn);
    QFETCH(int, points);
    QFETCH(QString, text);
    QFETCH(QString, title);

    TeamMatch match;
    // Blue 5 and Red 7 differ, so points credited to the wrong team would show.
    match.Scores = {5, 7};
    match.BlueTurn = blueTurn;
    match.StealTurn = stealTurn;
    const TeamMatch::Award award = match.award();
    QCOMPARE(award.text, text);
    QCOMPARE(award.title, title);
    // addPoints credits whichever team has the turn, so the award goes to the side set above.
    match.addPoints(award);
    const TeamMatch::Team team = blueTurn ? TeamMatch::Blue : TeamMatch::Red;
    const TeamMatch::Team other = blueTurn ? TeamMatch::Red : TeamMatch::Blue;
    QCOMPARE(int(match.Scores[team]), (blueTurn ? 5 : 7) + points);
    QCOMPARE(int(match.Scores[other]), blueTurn ? 7 : 5);
}

void tst_TeamMatch::newQuestionsAlternateWhoeverStole()
{
    TeamMatch match;
    // startMatch gives Blue the first turn, and the first nextQuestion keeps it with Blue.
    match.startMatch();
    QVERIFY(match.BlueTurn);
    QVERIFY(match.nextQuestion());
    QVERIFY(match.BlueTurn);
    // Blue misses, Red steals: the turn has moved to Red, yet the next question is still Red's.
    QCOMPARE(match.stealText(), QStringLiteral("Incorrect.  The RED TEAM gets a chance to steal."));
    // handOver moves the turn to Red and marks it a steal, worth 1 point.
    match.handOver();
    QVERIFY(!match.BlueTurn);
    QVERIFY(match.StealTurn);
    QCOMPARE(match.award().points, 1);
    // endQuestion gives the turn back to Blue, who had the question, and clears the steal, so the
    // steal plays no part in the alternation.
    match.endQuestion();
    QVERIFY(match.BlueTurn);
    QVERIFY(!match.StealTurn);
    // Each later nextQuestion passes the question to the other team and returns whether Blue now
    // has it.
    QVERIFY(!match.nextQuestion());
    QVERIFY(!match.BlueTurn);
    QVERIFY(match.nextQuestion());
    QVERIFY(match.BlueTurn);
}

void tst_TeamMatch::win_data()
{
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("red");
    QTest::addColumn<bool>("blueTurn");
    QTest::addColumn<bool>("stealTurn");
    QTest::addColumn<QString>("winner");
    // The row names give each team's score before the award: 21 or more wins, whether the award
    // lands on it exactly or passes it.
    QTest::newRow("blue 19 + 2") << 19 << 0 << true << false << QStringLiteral("BLUE TEAM");
    QTest::newRow("blue 20 + 2") << 20 << 18 << true << false << QStringLiteral("BLUE TEAM");
    QTest::newRow("red 20 steals") << 15 << 20 << false << true << QStringLiteral("RED TEAM");
    // 18 + 2 makes 20, one short of 21, so no one has won; the steal below likewise ends at 20.
    QTest::newRow("blue 18 + 2 plays on") << 18 << 0 << true << false << QString();
    QTest::newRow("red 19 steals, plays on") << 0 << 19 << false << true << QString();
}

void tst_TeamMatch::win()
{
    QFETCH(int, blue);
    QFETCH(int, red);
    QFETCH(bool, blueTurn);
    QFETCH(bool, stealTurn);
    QFETCH(QString, winner);

    TeamMatch match;
    match.Scores = {qint16(blue), qint16(red)};
    match.BlueTurn = blueTurn;
    match.StealTurn = stealTurn;
    // The award is worked out from the turn and steal flags just set, then added.
    match.addPoints(match.award());
    QCOMPARE(match.isWon(), !winner.isEmpty());
    if (!winner.isEmpty()) {
        QCOMPARE(match.winner(), winner);
        QCOMPARE(TeamMatch::winnerText(winner),
                 QStringLiteral("The ") + winner + QStringLiteral(" wins!\r\nDo you want to play again?"));
    }
}

void tst_TeamMatch::scoresResetOnlyFromALabelReadingZero_data()
{
    QTest::addColumn<QString>("blueLabel");
    QTest::addColumn<QString>("redLabel");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("red");
    // A score is reset only where its own label reads exactly 0; each team is judged apart.
    QTest::newRow("both 0") << QStringLiteral("0") << QStringLiteral("0") << 0 << 0;
    // Red's label reads 0, so Red is reset to 0, while Blue's label reads 2 and Blue keeps its 21.
    QTest::newRow("blue scored") << QStringLiteral("2") << QStringLiteral("0") << 21 << 0;
    // A leading space or a second zero is not exactly 0, so both scores stay as they were.
    QTest::newRow("not exactly 0") << QStringLiteral(" 0") << QStringLiteral("00") << 21 << 14;
}

void tst_TeamMatch::scoresResetOnlyFromALabelReadingZero()
{
    QFETCH(QString, blueLabel);
    QFETCH(QString, redLabel);
    QFETCH(int, blue);
    QFETCH(int, red);
    TeamMatch match;
    match.Scores = {21, 14};
    match.resetScoresFromLabels(blueLabel, redLabel);
    QCOMPARE(int(match.Scores[TeamMatch::Blue]), blue);
    QCOMPARE(int(match.Scores[TeamMatch::Red]), red);
}

void tst_TeamMatch::closeRule_data()
{
    QTest::addColumn<QString>("blue");
    QTest::addColumn<QString>("red");
    QTest::addColumn<bool>("asks");
    // Closing asks for confirmation unless either label's leading number has reached 21, that is,
    // unless the match is already won.
    QTest::newRow("0 : 0") << QStringLiteral("0") << QStringLiteral("0") << true;
    QTest::newRow("20 : 19") << QStringLiteral("20") << QStringLiteral("19") << true;
    QTest::newRow("21 : 0") << QStringLiteral("21") << QStringLiteral("0") << false;
    QTest::newRow("22 : 18") << QStringLiteral("22") << QStringLiteral("18") << false;
    QTest::newRow("18 : 21") << QStringLiteral("18") << QStringLiteral("21") << false;
    // Text with no leading number counts as 0, so the match is still open.
    QTest::newRow("design texts count 0") << QStringLiteral("# Correct") << QStringLiteral("# Wrong") << true;
    // Leading spaces are skipped and text after the number is ignored, so this reads 21.
    QTest::newRow("leading number only") << QStringLiteral(" 21 points") << QStringLiteral("0") << false;
    QTest::newRow("fraction below 21") << QStringLiteral("20.9") << QStringLiteral("0") << true;
    // A number after other text is not read, and the empty label counts as 0 too.
    QTest::newRow("number not leading") << QStringLiteral("x21") << QStringLiteral("") << true;
}

void tst_TeamMatch::closeRule()
{
    QFETCH(QString, blue);
    QFETCH(QString, red);
    QFETCH(bool, asks);
    QCOMPARE(TeamMatch::closeNeedsConfirmation(blue, red), asks);
}

QTEST_GUILESS_MAIN(tst_TeamMatch)
#include "tst_teammatch.moc"
