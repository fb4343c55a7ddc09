// SPDX-License-Identifier: GPL-3.0-or-later
// The team screen: Blue and Red answer in turn, steal each other's misses, and play to 21 points.
#pragma once

#include "PlayScreen.h"
#include "TeamMatch.h"

class frmMultiPlayer : public PlayScreen
{
    Q_OBJECT

public:
    explicit frmMultiPlayer(const Services &services);

    // Scores, BlueTurn, StealTurn and BlueAsksNext.
    TeamMatch Match;

    QPushButton *cmdNewGame = nullptr;
    QPushButton *cmdMenu = nullptr;
    QGroupBox *fraRightWrong = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblBlueScore = nullptr;
    QLabel *lblRedScore = nullptr;

    LetterLabel *lblHebrewLetter() const { return questionLabel(); }
    // Blue while BlueTurn, red otherwise.
    unsigned int turnColour() const;

    void NewGame();
    void JudgeAnswer(int slot) override;
    void cmdMenu_Click();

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
    QLabel *scoreLabel(TeamMatch::Team team) const;
    void colourTurn(unsigned int colour);
};
