// SPDX-License-Identifier: GPL-3.0-or-later
// The single-player screen: one player answers question after question against a tally of right and
// wrong picks with a win rate.
#pragma once

#include "AnswerTally.h"
#include "PlayScreen.h"

class frmMain : public PlayScreen
{
    Q_OBJECT

public:
    explicit frmMain(const Services &services);

    AnswerTally Tally;

    QPushButton *cmdNewQuestion = nullptr;
    QPushButton *cmdExit = nullptr;
    QGroupBox *fraRightWrong = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblCorrect = nullptr;
    QLabel *lblWrong = nullptr;
    QLabel *lblPercentCorrect = nullptr;

    LetterLabel *lblLetter() const { return questionLabel(); }

    void JudgeAnswer(int slot) override;
    void cmdNewQuestion_Click();
    void cmdExit_Click();
    // The tally's start, the load's last step: counters and labels at zero.
    void TallyStart();

protected:
    void buildButtons(QWidget *window) override;
    void buildScoreBox(QWidget *window) override;
    void releaseScreenControls() override;
    QWidget *firstFocus() const override;
    QPushButton *moveOnButton() const override;
    void colourStep() override;
    void finishLoad(ErrorReport &report) override;
    void paintRestingColours() override;
    unsigned int questionHoverColour() const override;
    unsigned int answerHoverColour() const override;
    void Form_Unload(bool &cancel) override;
    void checkInvariants(bool questionStart) const override;

private:
    void showWinRate();
};
