// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a team match: whose turn it is, 2 points for a first try and 1 for a steal, the win at
// 21, and whether closing the screen needs asking.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

class TeamMatch
{
public:
    static constexpr int WinningScore = 21;
    enum Team { Blue = 0, Red = 1 };

    // Blue's entry and Red's. A match does not clear them: see resetScoresFromLabels.
    std::array<qint16, 2> Scores{};
    bool BlueTurn = false;
    bool StealTurn = false;
    bool BlueAsksNext = false;

    static QString teamName(Team team);
    Team answeringTeam() const { return BlueTurn ? Blue : Red; }

    // The start of every match: Blue is to answer, and the first new question flips BlueAsksNext to Blue.
    void startMatch();
    // A new question goes to the other team from the last one, whoever stole in between. Returns true
    // when Blue is asked.
    bool nextQuestion();

    // A score label that reads exactly "0" clears its entry before points are added.
    void resetScoresFromLabels(const QString &blueLabel, const QString &redLabel);

    struct Award
    {
        Team team;
        int points;
        QString text;
        QString title;
    };
    // What a right answer earns now: the answering team, 1 point on a steal, else 2, and the box saying so.
    Award award() const;
    // Adds the points to the team's entry; past the 16-bit range it fails as an overflow, score unchanged.
    void addPoints(const Award &award);
    // After a right answer the turn passes on and the steal is over.
    void endQuestion();
    bool isWon() const;
    // "RED TEAM" once Red has 21 or more, else "BLUE TEAM".
    QString winner() const;
    static QString winnerText(const QString &winner);

    // A wrong answer: the box names the other team, which may then steal for 1 point.
    QString stealText() const;
    void handOver();

    static QString introductionText();

    // The text's leading number, as the score labels are read back; a text without one counts 0.
    static double leadingNumber(const QString &text);
    // Closing asks only while both labels show less than 21.
    static bool closeNeedsConfirmation(const QString &blueLabel, const QString &redLabel);
};
