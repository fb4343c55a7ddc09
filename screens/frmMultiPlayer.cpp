// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMultiPlayer.h"

#include "AnimatedPicture.h"
#include "Controls.h"
#include "ErrorReport.h"
#include "FormRegistry.h"
#include "Invariant.h"
#include "LetterLabel.h"
#include "MessageBoxService.h"
#include "PictureBox.h"
#include "modFunctions.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace Controls;

// Same shared controls as the single-player screen, but placed for a taller window; the question
// label is lblHebrewLetter, and the option buttons get access keys here.
frmMultiPlayer::frmMultiPlayer(const Services &services)
    : PlayScreen(QStringLiteral("frmMultiPlayer"), services,
                 Layout{
                     .caption = QStringLiteral("Pipwick - Multi Players"),
                     .clientWidth = 10920,
                     .clientHeight = 6840,
                     .questionLabelName = QStringLiteral("lblHebrewLetter"),
                     .optionAccessKeys = true,
                     .letterType = QRect(5640, 1200, 2655, 1575),
                     .printAt = QPoint(480, 480),
                     .scriptAt = QPoint(480, 960),
                     .setFontAt = QPoint(5640, 2880),
                     .soundAt = QPoint(8640, 2280),
                     .whatLetterWidth = 2415,
                     .smileyLineAt = QPoint(360, 4680),
                     .dancingSmileyAt = QPoint(9120, 360),
                     .facesAt = QPoint(1680, 5040),
                 })
{}

void frmMultiPlayer::buildButtons(QWidget *window)
{
    // New Game stays disabled through a match and is enabled only when a won match is declined at
    // the "play again" question.
    cmdNewGame =
        button(window, QStringLiteral("cmdNewGame"), QStringLiteral("&New Game"), 8880, 5640, 1695, 495, arial(12));
    cmdNewGame->setEnabled(false);
    cmdMenu = button(window, QStringLiteral("cmdMenu"), QStringLiteral("&Menu"), 8880, 6240, 1695, 495, arial(12));
    // As on the single-player screen, the control that first has the focus forwards the keys 1 to
    // 4 to AnswerByKey.
    forwardKeys(cmdMenu);
    describe(cmdNewGame, QStringLiteral("Starts a new match"));
    describe(cmdMenu, QStringLiteral("Leaves this match and goes back to the menu"));
    connect(cmdNewGame, &QPushButton::clicked, this, [this] { NewGame(); });
    connect(cmdMenu, &QPushButton::clicked, this, [this] { cmdMenu_Click(); });
}

void frmMultiPlayer::buildScoreBox(QWidget *window)
{
    const QFont scoreFont = arial(12, true);
    fraRightWrong = frame(window, QStringLiteral("fraRightWrong"), QString(), 5400, 5520, 3135, 1215, scoreFont);
    setTextColor(fraRightWrong, Blue);
    Label1 =
        label(fraRightWrong, QStringLiteral("Label1"), QStringLiteral("Blue Team:"), 120, 240, 1335, 375, scoreFont);
    Label2 =
        label(fraRightWrong, QStringLiteral("Label2"), QStringLiteral("Red Team:"), 1680, 240, 1335, 375, scoreFont);
    // The "# Correct" and "# Wrong" captions last only until NewGame, which the load runs, writes
    // 0 into both labels.
    lblBlueScore = label(fraRightWrong, QStringLiteral("lblBlueScore"), QStringLiteral("# Correct"), 480, 720, 615, 255,
                         scoreFont);
    lblRedScore =
        label(fraRightWrong, QStringLiteral("lblRedScore"), QStringLiteral("# Wrong"), 1920, 720, 615, 255, scoreFont);
    setTextColor(Label1, Blue);
    setTextColor(lblBlueScore, Blue);
    setTextColor(Label2, Red);
    setTextColor(lblRedScore, Red);
    lblBlueScore->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblRedScore->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    describe(lblBlueScore, QStringLiteral("Blue team's points"));
    describe(lblRedScore, QStringLiteral("Red team's points"));
}

void frmMultiPlayer::releaseScreenControls()
{
    cmdNewGame = cmdMenu = nullptr;
    fraRightWrong = nullptr;
    Label1 = Label2 = lblBlueScore = lblRedScore = nullptr;
}

QWidget *frmMultiPlayer::firstFocus() const
{
    return cmdMenu;
}

QPushButton *frmMultiPlayer::moveOnButton() const
{
    return cmdNewGame;
}

// Reads the live turn, so after a steal it gives the stealing team's colour, not the asking
// team's.
unsigned int frmMultiPlayer::turnColour() const
{
    return Match.BlueTurn ? Blue : Red;
}

// Paints the prompt and all four answers; the question letter itself is left as it is.
void frmMultiPlayer::colourTurn(unsigned int colour)
{
    setTextColor(lblWhatLetter, colour);
    for (LetterLabel *answer : lblAnswer)
        setTextColor(answer, colour);
}

// Match.nextQuestion both advances the turn and reports who asks. For example, if Blue was asked
// and Red stole, the next question still goes to Red.
void frmMultiPlayer::colourStep()
{
    // The turn step: new questions go to Blue and Red in turn, whoever stole the last one.
    const bool blueAsked = Match.nextQuestion();
    colourTurn(blueAsked ? Blue : Red);
}

void frmMultiPlayer::finishLoad(ErrorReport &report)
{
    // NewGame zeroes the scores, shows the introduction box and builds the first question, so the
    // load needs no separate NewQuestion step.
    report([this] { NewGame(); });
}

// The score labels are zeroed first because JudgeAnswer reads the scores back from these labels
// before each award.
void frmMultiPlayer::NewGame()
{
    lblBlueScore->setText(QStringLiteral("0"));
    lblRedScore->setText(QStringLiteral("0"));
    cmdNewGame->setEnabled(false);
    Match.startMatch();
    // The load number is taken before the blocking box and compared after it; if stillLoaded no
    // longer matches, no question is built.
    const quint64 load = loadNumber();
    services().messages->show(TeamMatch::introductionText(), MessageStyle::OkOnly, QStringLiteral("BLUE TEAM'S TURN"));
    if (!stillLoaded(load))
        return;
    NewQuestion();
}

QLabel *frmMultiPlayer::scoreLabel(TeamMatch::Team team) const
{
    return team == TeamMatch::Blue ? lblBlueScore : lblRedScore;
}

// slot indexes lblAnswer directly, so it must be 0 to 3. A right answer scores and goes straight
// on to the next question or to the end of the match; a wrong answer hands the question to the
// other team to steal.
void frmMultiPlayer::JudgeAnswer(int slot)
{
    ErrorReport report(*services().messages, *this);
    MessageBoxService &messages = *services().messages;
    bool right = false;
    // The picked answer goes to black at once, unlike the single-player screen, which marks it
    // red.
    report([&] { setTextColor(lblAnswer[std::size_t(slot)], Black); });
    report([&] { right = question.isRight(slot); });
    if (right) {
        report([&] {
            dxgDancingSmiley->show();
            dxgSmileyLine->show();
        });
        report([&] {
            imgCorrect->show();
            imgWrong->hide();
        });
        // The cheer is drawn whether or not it is then played, so the draws stay the same with sound off.
        report([&] {
            const QString cheer = services().functions->PickCheerSound();
            if (soundOn())
                playFile(cheer);
        });
        // The match's scores are rebuilt from the two labels, so what the labels show is what the
        // award builds on.
        report([&] { Match.resetScoresFromLabels(lblBlueScore->text(), lblRedScore->text()); });
        // The award is worked out before it is added, so addPoints, the box and the label all use
        // the same team and text.
        const TeamMatch::Award award = Match.award();
        report([&] { Match.addPoints(award); });
        // The players read the box before the label changes.
        report([&] { messages.show(award.text, MessageStyle::OkOnly, award.title); });
        report([&] { scoreLabel(award.team)->setText(QString::number(Match.Scores[award.team])); });
        report([&] { Match.endQuestion(); });
        report([&] {
            for (LetterLabel *answer : lblAnswer)
                answer->setEnabled(false);
        });
        bool won = false;
        report([&] { won = Match.isWon(); });
        // There is no move-on button between questions here: unless the match is won, the next
        // question is built at once, and colourStep picks the team.
        if (!won) {
            report([&] { NewQuestion(); });
            return;
        }
        int answer = 0;
        report([&] {
            answer = messages.show(TeamMatch::winnerText(Match.winner()), MessageStyle::YesNo,
                                   QStringLiteral("WE HAVE A WINNER!"));
        });
        if (answer == MessageAnswer::Yes) {
            report([&] { NewGame(); });
            return;
        }
        // A declined rematch leaves the answers disabled and only New Game enabled.
        report([&] { messages.show(QStringLiteral("GAME OVER"), MessageStyle::OkOnly, QStringLiteral("THE END")); });
        report([&] { cmdNewGame->setEnabled(true); });
    } else {
        report([&] {
            if (soundOn())
                playFile(QStringLiteral("\\Sounds\\Buzzer.wav"));
        });
        report([&] {
            imgWrong->show();
            imgCorrect->hide();
        });
        report(
            [&] { messages.show(Match.stealText(), MessageStyle::OkExclamation, QStringLiteral("Incorrect Answer")); });
        // handOver flips the turn before the recolouring, so turnColour already names the stealing
        // team.
        report([&] { Match.handOver(); });
        // The picked answer takes the stealing team's colour with the others.
        report([&] { colourTurn(turnColour()); });
    }
}

void frmMultiPlayer::cmdMenu_Click()
{
    // Leaving goes through Unload, where Form_Unload decides whether to cancel or bring back the
    // menu.
    Unload();
}

void frmMultiPlayer::Form_Unload(bool &cancel)
{
    Form &menu = (*services().forms)[QStringLiteral("frmMenu")];
    try {
        // Once a team has 21 the match is decided and there is nothing to lose by leaving.
        if (TeamMatch::closeNeedsConfirmation(lblBlueScore->text(), lblRedScore->text())) {
            if (!confirmQuit()) {
                cancel = true;
                return;
            }
        }
        menu.Show();
    } catch (...) {
        menu.Show();
    }
}

// At rest, the question letter is black and the prompt and answers wear the team in turn's colour.
void frmMultiPlayer::paintRestingColours()
{
    setTextColor(questionLabel(), Black);
    colourTurn(turnColour());
}

// Hovering the question shows the turn's colour, while a hovered answer goes black, against its
// coloured resting state.
unsigned int frmMultiPlayer::questionHoverColour() const
{
    return turnColour();
}

unsigned int frmMultiPlayer::answerHoverColour() const
{
    return Black;
}

void frmMultiPlayer::checkInvariants(bool questionStart) const
{
    PlayScreen::checkInvariants(questionStart);
#ifdef PIPWICK_CHECK_INVARIANTS
    // A match ends at 21 or 22: no score goes below 0 or past 22.
    for (const qint16 score : Match.Scores)
        PIPWICK_INVARIANT(score >= 0 && score <= TeamMatch::WinningScore + 1);
    // At a question's start no steal has happened yet, so the team to answer must be the team that
    // was asked.
    if (questionStart)
        PIPWICK_INVARIANT(Match.BlueTurn == Match.BlueAsksNext);
#endif
}
