// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMain.h"

#include "AnimatedPicture.h"
#include "Beeper.h"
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

// The Layout positions are in twips; the question label is named lblLetter, which is what
// lblLetter() hands back, and the option buttons get no access keys on this screen.
frmMain::frmMain(const Services &services)
    : PlayScreen(QStringLiteral("frmMain"), services,
                 Layout{
                     .caption = QStringLiteral("Pipwick - Single Player"),
                     .clientWidth = 10650,
                     .clientHeight = 6585,
                     .questionLabelName = QStringLiteral("lblLetter"),
                     .optionAccessKeys = false,
                     .letterType = QRect(5640, 840, 2655, 1815),
                     .printAt = QPoint(600, 480),
                     .scriptAt = QPoint(600, 1080),
                     .setFontAt = QPoint(5640, 2760),
                     .soundAt = QPoint(8760, 2040),
                     .whatLetterWidth = 2295,
                     .smileyLineAt = QPoint(240, 4440),
                     .dancingSmileyAt = QPoint(9240, 840),
                     .facesAt = QPoint(1680, 4920),
                 })
{}

void frmMain::buildButtons(QWidget *window)
{
    // Next Question starts disabled and is enabled in JudgeAnswer only after a right answer, so
    // the player cannot skip a letter without matching it.
    cmdNewQuestion = button(window, QStringLiteral("cmdNewQuestion"), QStringLiteral("&Next Question"), 8760, 5280,
                            1695, 495, arial(12));
    cmdNewQuestion->setEnabled(false);
    cmdExit = button(window, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), 8760, 6000, 1695, 495, arial(12));
    // Only Exit forwards its keys, and it is the control that has the focus when the window first
    // shows, so the keys 1 to 4 answer from the start; Next Question is not forwarded, and it
    // takes the focus only once the answers are disabled.
    forwardKeys(cmdExit);
    describe(cmdNewQuestion, QStringLiteral("Shows the next letter to match"));
    describe(cmdExit, QStringLiteral("Leaves this game and goes back to the menu"));
    connect(cmdNewQuestion, &QPushButton::clicked, this, [this] { cmdNewQuestion_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmMain::buildScoreBox(QWidget *window)
{
    // The score box sits below the Set Font button and left of the two buttons, at the same left
    // edge as the Letter Type group (5640).
    fraRightWrong = frame(window, QStringLiteral("fraRightWrong"), QString(), 5640, 5160, 2655, 1335, arial(12));
    setTextColor(fraRightWrong, Blue);
    const QFont tallyFont = arial(12);
    Label1 = label(fraRightWrong, QStringLiteral("Label1"), QStringLiteral("Correct:"), 240, 240, 975, 375, tallyFont);
    Label2 =
        label(fraRightWrong, QStringLiteral("Label2"), QStringLiteral("Incorrect:"), 1440, 240, 1095, 375, tallyFont);
    lblCorrect =
        label(fraRightWrong, QStringLiteral("lblCorrect"), QStringLiteral("# Correct"), 360, 480, 615, 375, tallyFont);
    lblWrong =
        label(fraRightWrong, QStringLiteral("lblWrong"), QStringLiteral("# Wrong"), 1680, 480, 615, 375, tallyFont);
    lblPercentCorrect =
        label(fraRightWrong, QStringLiteral("lblPercentCorrect"), QStringLiteral("%"), 120, 840, 2415, 375, tallyFont);
    for (QLabel *l : {Label1, Label2, lblCorrect, lblWrong, lblPercentCorrect})
        setTextColor(l, Blue);
    for (QLabel *l : {lblCorrect, lblWrong, lblPercentCorrect})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    describe(lblCorrect, QStringLiteral("right answers"));
    describe(lblWrong, QStringLiteral("wrong answers"));
    describe(lblPercentCorrect, QStringLiteral("share of right answers"));
}

// Nulls every pointer that buildButtons and buildScoreBox set, so none of them is left pointing at
// a released widget.
void frmMain::releaseScreenControls()
{
    cmdNewQuestion = cmdExit = nullptr;
    fraRightWrong = nullptr;
    Label1 = Label2 = lblCorrect = lblWrong = lblPercentCorrect = nullptr;
}

QWidget *frmMain::firstFocus() const
{
    return cmdExit;
}

QPushButton *frmMain::moveOnButton() const
{
    return cmdNewQuestion;
}

// In single play, the colour step only returns every answer to black; there is no turn to show.
void frmMain::colourStep()
{
    for (LetterLabel *answer : lblAnswer)
        setTextColor(answer, Black);
}

// NewQuestion runs before TallyStart, and both run after the animation files, so the score labels
// exist and the faces are loaded before either step touches them.
void frmMain::finishLoad(ErrorReport &report)
{
    report([this] { NewQuestion(); });
    report([this] { TallyStart(); });
}

// The win-rate caption for zero is written out here rather than asked of Tally, so a fresh game
// shows 0% even before any answer.
void frmMain::TallyStart()
{
    Tally.reset();
    lblCorrect->setText(QStringLiteral("0"));
    lblWrong->setText(QStringLiteral("0"));
    lblPercentCorrect->setText(QStringLiteral("Win Rate: 0%"));
}

// slot indexes lblAnswer directly, so it must be 0 to 3. A right answer ends the question: faces,
// cheer or beep, Correct count, answers disabled and Next Question enabled. A wrong answer leaves
// the answers enabled for another try. Both ways end by refreshing the win rate.
void frmMain::JudgeAnswer(int slot)
{
    ErrorReport report(*services().messages, *this);
    // The picked answer turns red first, so it is marked while the sound plays and the boxes show.
    LetterLabel *picked = lblAnswer[std::size_t(slot)];
    bool right = false;
    report([&] { setTextColor(picked, Red); });
    report([&] { right = question.isRight(slot); });
    if (right) {
        report([&] {
            dxgSmileyLine->show();
            dxgDancingSmiley->show();
        });
        report([&] {
            imgCorrect->show();
            imgWrong->hide();
        });
        report([&] {
            // With sound off, a right answer still gets a beep, while a wrong one gets nothing.
            if (soundOn())
                playFile(services().functions->PickCheerSound());
            else
                services().beeper->beep();
        });
        // On an overflow the counter keeps its value and so does its label.
        report([&] { Tally.count(AnswerTally::Correct); });
        report([&] { lblCorrect->setText(QString::number(Tally[AnswerTally::Correct])); });
        // The picked answer stays red while disabled, until something else recolours it.
        report([&] {
            for (LetterLabel *answer : lblAnswer)
                answer->setEnabled(false);
        });
        report([&] {
            cmdNewQuestion->setEnabled(true);
            cmdNewQuestion->setFocus();
        });
    } else {
        report([&] {
            if (soundOn())
                playFile(QStringLiteral("\\Sounds\\peeeooop.wav"));
        });
        report([&] {
            imgWrong->show();
            imgCorrect->hide();
        });
        report([&] { Tally.count(AnswerTally::Wrong); });
        report([&] { lblWrong->setText(QString::number(Tally[AnswerTally::Wrong])); });
        // The buzz plays on while the box waits for the player.
        report([&] {
            services().messages->show(QStringLiteral("Incorrect.  Please Try Again."), MessageStyle::OkExclamation,
                                      QStringLiteral("Incorrect Answer"));
        });
        // Only after the box is dismissed does the wrong pick go back to black, ready for the next
        // try.
        report([&] { setTextColor(picked, Black); });
    }
    // Runs on both paths, so the rate follows every counted answer, right or wrong.
    report([&] { showWinRate(); });
}

void frmMain::showWinRate()
{
    lblPercentCorrect->setText(Tally.winRateText());
}

void frmMain::cmdNewQuestion_Click()
{
    NewQuestion();
}

void frmMain::cmdExit_Click()
{
    try {
        Unload();
    } catch (...) {
        // The closing steps once more as a plain call; whatever it decides about cancelling is dropped.
        bool cancel = false;
        // Without the cancel flag, a No in the quit box no longer keeps the window; it only skips
        // showing the menu.
        Form_Unload(cancel);
    }
}

// The menu is looked up before the question is asked. No sets cancel and returns, so the window
// stays and the menu is not shown; Yes shows the menu.
void frmMain::Form_Unload(bool &cancel)
{
    Form &menu = (*services().forms)[QStringLiteral("frmMenu")];
    try {
        if (!confirmQuit()) {
            cancel = true;
            return;
        }
        menu.Show();
    } catch (...) {
        // Without a way to ask, the game closes and the menu comes back.
        menu.Show();
    }
}

// Single play rests in black for both the question letter and the answers; hovering paints them
// red.
void frmMain::paintRestingColours()
{
    setTextColor(questionLabel(), Black);
    for (LetterLabel *answer : lblAnswer)
        setTextColor(answer, Black);
}

unsigned int frmMain::questionHoverColour() const
{
    return Red;
}

unsigned int frmMain::answerHoverColour() const
{
    return Red;
}

// Adds only that neither count has gone negative, on top of the shared checks.
void frmMain::checkInvariants(bool questionStart) const
{
    PlayScreen::checkInvariants(questionStart);
#ifdef PIPWICK_CHECK_INVARIANTS
    PIPWICK_INVARIANT(Tally[AnswerTally::Correct] >= 0 && Tally[AnswerTally::Wrong] >= 0);
#endif
}
