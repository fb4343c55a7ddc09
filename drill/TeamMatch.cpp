// SPDX-License-Identifier: GPL-3.0-or-later
#include "TeamMatch.h"

#include "Failure.h"

#include <limits>

QString TeamMatch::teamName(Team team)
{
    return team == Blue ? QStringLiteral("BLUE TEAM") : QStringLiteral("RED TEAM");
}

void TeamMatch::startMatch()
{
    BlueTurn = true;
    BlueAsksNext = false;
    StealTurn = false;
}

bool TeamMatch::nextQuestion()
{
    // After startMatch this flag is false, so the first call makes it true and Blue is asked;
    // BlueTurn is overwritten, so a steal in between does not change who is asked next.
    BlueAsksNext = !BlueAsksNext;
    BlueTurn = BlueAsksNext;
    return BlueAsksNext;
}

void TeamMatch::resetScoresFromLabels(const QString &blueLabel, const QString &redLabel)
{
    // Only a label reading exactly "0" clears its entry; "00" or " 0" leaves it as it was.
    if (blueLabel == QLatin1String("0"))
        Scores[Blue] = 0;
    if (redLabel == QLatin1String("0"))
        Scores[Red] = 0;
}

TeamMatch::Award TeamMatch::award() const
{
    const Team team = answeringTeam();
    // StealTurn is set by handOver and cleared by endQuestion and startMatch.
    const int points = StealTurn ? 1 : 2;
    const QString name = teamName(team);
    const QString text =
        name + (points == 1 ? QStringLiteral(" scores 1 point!") : QStringLiteral(" scores 2 points!"));
    return {team, points, text, name + QStringLiteral(" SCORES")};
}

void TeamMatch::addPoints(const Award &award)
{
    qint16 &score = Scores[award.team];
    // Checked before adding, so the 16-bit sum never wraps: at 32766, adding 2 fails and the score
    // stays.
    if (score > std::numeric_limits<qint16>::max() - award.points)
        throw Failure::overflow();
    score = qint16(score + award.points);
}

void TeamMatch::endQuestion()
{
    BlueTurn = !BlueTurn;
    StealTurn = false;
}

bool TeamMatch::isWon() const
{
    return Scores[Red] >= WinningScore || Scores[Blue] >= WinningScore;
}

QString TeamMatch::winner() const
{
    // Red is named whenever it has 21 or more, even if Blue has too.
    return teamName(Scores[Red] >= WinningScore ? Red : Blue);
}

QString TeamMatch::winnerText(const QString &winner)
{
    return QStringLiteral("The ") + winner + QStringLiteral(" wins!") + QStringLiteral("\r\n")
        + QStringLiteral("Do you want to play again?");
}

QString TeamMatch::stealText() const
{
    // Names the team other than BlueTurn's, so it reads right only before handOver flips the turn.
    return QStringLiteral("Incorrect.  The ") + teamName(BlueTurn ? Red : Blue)
        + QStringLiteral(" gets a chance to steal.");
}

void TeamMatch::handOver()
{
    BlueTurn = !BlueTurn;
    StealTurn = true;
}

QString TeamMatch::introductionText()
{
    return QStringLiteral("BLUE TEAM, you're up first.  If you're right, you get 2 points.  ")
        + QStringLiteral("But if you're wrong, the RED TEAM has the chance to steal for 1 point.  ")
        + QStringLiteral("Good Luck!");
}

double TeamMatch::leadingNumber(const QString &text)
{
    // Leading blanks, an optional sign, digits and an optional fraction; whatever follows is ignored.
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    const auto digit = [&](int at) { return text[at].unicode() >= u'0' && text[at].unicode() <= u'9'; };
    while (i < n && digit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && digit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // For "  -12.5 pts", start is the sign at index 2 and i stops at 7, so "-12.5" is parsed; a
    // lone sign or dot has already returned 0 above.
    return QStringView(text).mid(start, i - start).toDouble();
}

bool TeamMatch::closeNeedsConfirmation(const QString &blueLabel, const QString &redLabel)
{
    // A label at 21 or more means the match is already won, so closing needs no asking.
    return leadingNumber(blueLabel) < WinningScore && leadingNumber(redLabel) < WinningScore;
}
