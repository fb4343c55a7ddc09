// SPDX-License-Identifier: GPL-3.0-or-later
// What the two play screens share: the question and answer letters, the Letter Type, Set Font and
// Sound groups, the faces and animations, hover-to-hear, keys 1 to 4 and the load steps. Each screen
// adds its own buttons, its score box and its judging.
#pragma once

#include "AnswerSlots.h"
#include "Form.h"
#include "Question.h"

#include <QPoint>
#include <QRect>
#include <array>

class AnimatedPicture;
class ErrorReport;
class LetterLabel;
class PictureBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class PlayScreen : public Form
{
    Q_OBJECT

public:
    // The window's own variables: they outlive its widgets.
    // QuestionLetter and AnswerLetters, with the rules that judge them.
    Question question;
    // Set by a move over the background, cleared when a letter is spoken; a load leaves it alone.
    bool HoverArmed = false;

    QGroupBox *fraLetterType = nullptr;
    QRadioButton *optPrint = nullptr;
    QRadioButton *optScript = nullptr;
    QGroupBox *Frame2 = nullptr;
    QPushButton *cmdFontLetter = nullptr;
    QPushButton *cmdFontAnswer = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *optSoundOn = nullptr;
    QRadioButton *optSoundOff = nullptr;
    QLabel *lblWhatLetter = nullptr;
    std::array<LetterLabel *, AnswerSlots::SlotCount> lblAnswer{};
    AnimatedPicture *dxgSmileyLine = nullptr;
    AnimatedPicture *dxgDancingSmiley = nullptr;
    PictureBox *imgCorrect = nullptr;
    PictureBox *imgWrong = nullptr;

    static inline const QString PrintTypeface = QStringLiteral("Times New Roman");
    static inline const QString ScriptTypeface = QStringLiteral("Script MT Bold");

    // Clears what the last question left and builds the next one.
    void NewQuestion();
    // A click on lblAnswer(slot), or the keys 1 to 4.
    virtual void JudgeAnswer(int slot) = 0;
    // "1" to "4" answer slots 0 to 3; the code is left as it was, so the key still reaches its control.
    void AnswerByKey(qint16 &KeyAscii);

    void optPrint_Click();
    void optScript_Click();
    void cmdFontLetter_Click();
    void cmdFontAnswer_Click();

    // Hover-to-hear: the background, the question letter, answer k.
    void Form_MouseMove();
    void QuestionLabel_MouseMove();
    void lblAnswer_MouseMove(int index);

    // Read from the option button every time: there is no other record of it.
    bool soundOn() const;
    LetterLabel *questionLabel() const { return m_questionLabel; }

protected:
    // Asks "Are you sure you want to quit this game?"; false when the answer is No.
    bool confirmQuit();

    // Where the shared controls stand on a screen, in twips, and how they are captioned.
    struct Layout
    {
        QString caption;
        int clientWidth;
        int clientHeight;
        QString questionLabelName;
        bool optionAccessKeys;
        QRect letterType;
        QPoint printAt;
        QPoint scriptAt;
        QPoint setFontAt;
        QPoint soundAt;
        int whatLetterWidth;
        QPoint smileyLineAt;
        QPoint dancingSmileyAt;
        QPoint facesAt;
    };

    PlayScreen(const QString &name, const Services &services, Layout layout);

    // Tab 0 and 1: the button that moves the game on and the one that leaves it.
    virtual void buildButtons(QWidget *window) = 0;
    virtual void buildScoreBox(QWidget *window) = 0;
    virtual void releaseScreenControls() = 0;
    // The control that has the focus when the window first shows.
    virtual QWidget *firstFocus() const = 0;
    // Disabled by every new question until the question is over.
    virtual QPushButton *moveOnButton() const = 0;
    // The second step of NewQuestion: the answers' colour (and, on the team screen, the turn).
    virtual void colourStep() = 0;
    // The load's last step or steps, after the animation files.
    virtual void finishLoad(ErrorReport &report) = 0;
    virtual void paintRestingColours() = 0;
    virtual unsigned int questionHoverColour() const = 0;
    virtual unsigned int answerHoverColour() const = 0;
    // What must hold after every question built and every answer judged; checked in sanitizer builds.
    virtual void checkInvariants(bool questionStart) const;

    // The key presses of this control go to AnswerByKey as well.
    void forwardKeys(QWidget *control);
    void playFile(const QString &relativePath) const;
    QString fullPath(const QString &relativePath) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *createWindow() override;
    void buildControls(QWidget *window) override;
    void releaseControls() override;
    void showFirstTime(QWidget *window) override;
    void Form_Load() override;

private:
    void drawQuestion();
    void applyTypeface(QRadioButton *option, const QString &typeface);

    Layout m_layout;
    LetterLabel *m_questionLabel = nullptr;
};
