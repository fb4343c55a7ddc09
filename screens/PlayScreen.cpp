// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayScreen.h"

#include "AnimatedPicture.h"
#include "Controls.h"
#include "ErrorReport.h"
#include "FontChooser.h"
#include "Invariant.h"
#include "LetterLabel.h"
#include "MessageBoxService.h"
#include "PictureBox.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "modFunctions.h"

#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace Controls;

namespace {

// The top-level widget of a play screen: a pointer move over its bare background re-arms
// hover-to-hear. A disabled letter passes its moves up to here; they are not background.
class PlayScreenWindow : public FormWindow
{
public:
    // The window keeps a reference to its screen, so the PlayScreen that creates it in
    // createWindow has to outlive it.
    PlayScreenWindow(PlayScreen &screen, Qt::WindowFlags flags) : FormWindow(screen, flags), m_screen(screen)
    {
        // Without tracking, moves would reach the window only while a button is held, and
        // hover-to-hear would re-arm only during a drag.
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // childAt finds a disabled letter as well, so a move that such a letter passes up is not
        // taken for background and does not re-arm.
        if (!childAt(event->position().toPoint()))
            m_screen.Form_MouseMove();
        // Passed on in every case, so whatever the base window does with moves still runs.
        FormWindow::mouseMoveEvent(event);
    }

private:
    PlayScreen &m_screen;
};

// Copies the four things a FontChoice carries from a label's current font, so the chooser opens
// showing what the label shows now.
FontChoice choiceFrom(const QFont &font)
{
    FontChoice choice;
    choice.name = font.family();
    choice.bold = font.bold();
    choice.italic = font.italic();
    choice.size = static_cast<float>(font.pointSizeF());
    return choice;
}

// Starts from the label's own font, so anything a FontChoice does not carry stays as it was.
void applyChoice(QWidget *label, const FontChoice &choice)
{
    QFont font = label->font();
    font.setPointSizeF(static_cast<qreal>(choice.size));
    font.setFamily(choice.name);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    label->setFont(font);
}

// Only the family changes: a size, bold or italic picked in the chooser survives a switch between
// Print and Script.
void setFontName(QWidget *label, const QString &name)
{
    QFont font = label->font();
    font.setFamily(name);
    label->setFont(font);
}

} // namespace

PlayScreen::PlayScreen(const QString &name, const Services &services, Layout layout)
    : Form(name, services), m_layout(std::move(layout))
{}

// The screen's own window class is what sends moves over bare background to Form_MouseMove.
QWidget *PlayScreen::createWindow()
{
    // A form's plain window: sizable, with maximise and close but no minimise button, in the taskbar.
    return new PlayScreenWindow(*this, windowRole().flags());
}

// Builds all controls as children of the window, positions from m_layout where layouts differ and
// fixed numbers elsewhere, then ties tab order, key forwarding and signals; releaseControls clears
// the same pointer fields again.
void PlayScreen::buildControls(QWidget *window)
{
    const Layout &l = m_layout;
    window->setWindowTitle(l.caption);
    window->setWindowIcon(Pictures::windowIcon());
    window->resize(twipsSize(l.clientWidth, l.clientHeight));

    // Created in tab order, which is also the order the focus chain follows.
    buildButtons(window);

    const QFont groupFont = arial(12, true);
    // With optionAccessKeys off the ampersands are removed, so "O&ff" shows as "Off" and the
    // option has no Alt key; with it on the text is kept as given.
    const auto caption = [&](const char *withKey) {
        QString text = QString::fromLatin1(withKey);
        return l.optionAccessKeys ? text : text.remove(QLatin1Char('&'));
    };
    fraLetterType = frame(window, QStringLiteral("fraLetterType"), QStringLiteral("Letter Type"), l.letterType.x(),
                          l.letterType.y(), l.letterType.width(), l.letterType.height(), groupFont);
    optPrint = option(fraLetterType, QStringLiteral("optPrint"), caption("&Print"), l.printAt.x(), l.printAt.y(), 1815,
                      375, groupFont);
    // The Script option is drawn in the script typeface itself, so it shows what choosing it
    // gives.
    optScript = option(fraLetterType, QStringLiteral("optScript"), caption("&Script"), l.scriptAt.x(), l.scriptAt.y(),
                       1455, 495, font(ScriptTypeface, 15.75, true));

    Frame2 = frame(window, QStringLiteral("Frame2"), QStringLiteral("Set Font"), l.setFontAt.x(), l.setFontAt.y(), 2655,
                   1575, groupFont);
    // These positions are inside Frame2, not the window.
    cmdFontLetter =
        button(Frame2, QStringLiteral("cmdFontLetter"), QStringLiteral("&Question"), 480, 360, 1815, 495, arial(12));
    cmdFontAnswer =
        button(Frame2, QStringLiteral("cmdFontAnswer"), QStringLiteral("&Answers"), 480, 960, 1815, 495, arial(12));
    describe(optPrint, QStringLiteral("Shows the letters in print"));
    describe(optScript, QStringLiteral("Shows the letters in joined-up script"));
    describe(cmdFontLetter, QStringLiteral("Chooses the font of the letter to match"));
    describe(cmdFontAnswer, QStringLiteral("Chooses the font of the four answers"));

    Frame1 = frame(window, QStringLiteral("Frame1"), QStringLiteral("Sound"), l.soundAt.x(), l.soundAt.y(), 1695, 1215,
                   groupFont);
    optSoundOn = option(Frame1, QStringLiteral("optSoundOn"), caption("&On"), 360, 360, 975, 255, groupFont);
    optSoundOff = option(Frame1, QStringLiteral("optSoundOff"), caption("O&ff"), 360, 720, 1095, 375, groupFont);
    describe(optSoundOn, QStringLiteral("Letters, cheers and buzzes are heard"));
    describe(optSoundOff, QStringLiteral("The game is silent"));

    lblWhatLetter = label(window, QStringLiteral("lblWhatLetter"), QStringLiteral("Match This Letter:"), 360, 240,
                          l.whatLetterWidth, 495, groupFont);
    setTextColor(lblWhatLetter, Blue);

    // One font for the question and the four answers; Form_Load's selection of Print then sets
    // their family through optPrint_Click.
    const QFont letterFont = font(PrintTypeface, 20.25, true);
    // A LetterLabel, not a plain label, so the question reports pointer moves for hover-to-hear.
    m_questionLabel = new LetterLabel(window);
    m_questionLabel->setObjectName(l.questionLabelName);
    m_questionLabel->setFont(letterFont);
    // The width given here is only a start: each setCaption resizes the label to its text.
    place(m_questionLabel, 2760, 120, 105, 465);
    setTextColor(m_questionLabel, Black);
    describe(m_questionLabel, QStringLiteral("the letter to match"));

    // The captions A to D are shown only until the first drawQuestion replaces them.
    static constexpr int answerWidths[AnswerSlots::SlotCount] = {285, 270, 300, 300};
    static const char *const designCaptions[AnswerSlots::SlotCount] = {"A", "B", "C", "D"};
    for (int k = 0; k < AnswerSlots::SlotCount; ++k) {
        auto *answer = new LetterLabel(window);
        answer->setObjectName(QStringLiteral("lblAnswer_%1").arg(k));
        answer->setFont(letterFont);
        // Answers stand 840 apart: slot 0 at 1320, slot 3 at 1320 + 3 × 840 = 3840.
        place(answer, 360, 1320 + 840 * k, answerWidths[k], 465);
        answer->setCaption(QString::fromLatin1(designCaptions[k]));
        setTextColor(answer, Black);
        describe(answer, QStringLiteral("answer %1").arg(k + 1));
        // The index here is the slot number used by AnswerLetters, JudgeAnswer and the digit keys.
        lblAnswer[std::size_t(k)] = answer;
    }

    buildScoreBox(window);

    dxgSmileyLine = new AnimatedPicture(window);
    dxgSmileyLine->setObjectName(QStringLiteral("dxgSmileyLine"));
    place(dxgSmileyLine, l.smileyLineAt.x(), l.smileyLineAt.y(), 10455, 495);
    dxgSmileyLine->hide();
    dxgDancingSmiley = new AnimatedPicture(window);
    dxgDancingSmiley->setObjectName(QStringLiteral("dxgDancingSmiley"));
    place(dxgDancingSmiley, l.dancingSmileyAt.x(), l.dancingSmileyAt.y(), 855, 855);
    dxgDancingSmiley->hide();

    imgCorrect = new PictureBox(Pictures::smilingFace(), PictureBox::Fit::Stretch, window);
    imgCorrect->setObjectName(QStringLiteral("imgCorrect"));
    place(imgCorrect, l.facesAt.x(), l.facesAt.y(), 1995, 1995);
    imgCorrect->setEnabled(false);
    imgCorrect->hide();
    imgWrong = new PictureBox(Pictures::frowningFace(), PictureBox::Fit::Stretch, window);
    imgWrong->setObjectName(QStringLiteral("imgWrong"));
    // Both faces take the same square, so whichever is shown fills the same place.
    place(imgWrong, l.facesAt.x(), l.facesAt.y(), 1995, 1995);
    imgWrong->hide();

    // The focus chain runs from the move-on button through the first focus and then the six option
    // and font controls in the order they were built.
    QWidget::setTabOrder(moveOnButton(), firstFocus());
    QWidget::setTabOrder(firstFocus(), optPrint);
    QWidget::setTabOrder(optPrint, optScript);
    QWidget::setTabOrder(optScript, cmdFontLetter);
    QWidget::setTabOrder(cmdFontLetter, cmdFontAnswer);
    QWidget::setTabOrder(cmdFontAnswer, optSoundOn);
    QWidget::setTabOrder(optSoundOn, optSoundOff);

    // Each of these passes its key presses through eventFilter, so a digit typed while one has
    // focus still answers.
    for (QWidget *control : {static_cast<QWidget *>(optPrint), static_cast<QWidget *>(optScript),
                             static_cast<QWidget *>(cmdFontLetter), static_cast<QWidget *>(cmdFontAnswer),
                             static_cast<QWidget *>(optSoundOn), static_cast<QWidget *>(optSoundOff)})
        forwardKeys(control);

    // Click comes with every click, on the option already selected too, and with a selection made from
    // code. A click that selects the option toggles it first: that toggle is its Click.
    const auto connectClick = [this](QRadioButton *option, void (PlayScreen::*click)()) {
        // Shared by the lambdas below and outliving this call, so each option keeps its own record
        // of whether it was already selected when pressed.
        auto selectedWhenPressed = std::make_shared<bool>(false);
        connect(option, &QRadioButton::pressed, this,
                [option, selectedWhenPressed] { *selectedWhenPressed = option->isChecked(); });
        // Fires for a click that selects the option and for setChecked from code, so Form_Load's
        // selections raise Click too.
        connect(option, &QRadioButton::toggled, this, [this, click](bool on) {
            if (on)
                (this->*click)();
        });
        // Example: Print already selected and clicked again gives no toggle, pressed recorded
        // true, so Click comes from here; Print not selected gives the toggle's Click and false
        // here, so Click runs once either way.
        connect(option, &QRadioButton::clicked, this, [this, click, selectedWhenPressed] {
            if (*selectedWhenPressed)
                (this->*click)();
        });
    };
    connectClick(optPrint, &PlayScreen::optPrint_Click);
    connectClick(optScript, &PlayScreen::optScript_Click);
    connect(cmdFontLetter, &QPushButton::clicked, this, [this] { cmdFontLetter_Click(); });
    connect(cmdFontAnswer, &QPushButton::clicked, this, [this] { cmdFontAnswer_Click(); });
    connect(m_questionLabel, &LetterLabel::pointerMoved, this, [this] { QuestionLabel_MouseMove(); });
    for (int k = 0; k < AnswerSlots::SlotCount; ++k) {
        // k is captured by value, so each label judges its own slot.
        connect(lblAnswer[std::size_t(k)], &LetterLabel::clicked, this, [this, k] {
            JudgeAnswer(k);
            checkInvariants(false);
        });
        connect(lblAnswer[std::size_t(k)], &LetterLabel::pointerMoved, this, [this, k] { lblAnswer_MouseMove(k); });
    }
}

void PlayScreen::releaseControls()
{
    releaseScreenControls();
    // Cleared after releaseScreenControls, so no field still points at a widget of the released
    // window.
    fraLetterType = Frame2 = Frame1 = nullptr;
    optPrint = optScript = optSoundOn = optSoundOff = nullptr;
    cmdFontLetter = cmdFontAnswer = nullptr;
    lblWhatLetter = nullptr;
    m_questionLabel = nullptr;
    lblAnswer.fill(nullptr);
    dxgSmileyLine = dxgDancingSmiley = nullptr;
    imgCorrect = imgWrong = nullptr;
}

// The client area is centred first, so the window has a normal size and place to return to when it
// is no longer maximised.
void PlayScreen::showFirstTime(QWidget *window)
{
    // The restored size and place, then maximised over them.
    centreClientArea(window, m_layout.clientWidth, m_layout.clientHeight);
    window->showMaximized();
    firstFocus()->setFocus();
}

void PlayScreen::Form_Load()
{
    ErrorReport report(*services().messages, *this);
    // Selecting Print raises its Click, which gives the five letters the print typeface.
    report([this] { optPrint->setChecked(true); });
    report([this] { optSoundOn->setChecked(true); });
    // The path is resolved against the program folder by the folder service in fullPath.
    report([this] { dxgDancingSmiley->setFile(fullPath(QStringLiteral("\\Sounds\\DancingSmiley.gif"))); });
    report([this] { dxgSmileyLine->setFile(fullPath(QStringLiteral("\\Sounds\\SmileyLine.gif"))); });
    finishLoad(report);
}

void PlayScreen::NewQuestion()
{
    // The first failure skips ahead to the letter draw, which then runs again from scratch; a second
    // failure in the same call goes to the caller.
    bool recovered = false;
    try {
        // Re-enables the answers, which AnswerByKey checks before judging a key.
        for (LetterLabel *answer : lblAnswer)
            answer->setEnabled(true);
        colourStep();
        dxgDancingSmiley->hide();
        dxgSmileyLine->hide();
        imgCorrect->hide();
        imgWrong->hide();
        moveOnButton()->setEnabled(false);
    } catch (...) {
        recovered = true;
    }
    // After a failure in the reset, one draw with no catch: a failure now goes to the caller and
    // checkInvariants is skipped.
    if (recovered) {
        drawQuestion();
        checkInvariants(true);
        return;
    }
    try {
        // drawQuestion begins again with drawLetter, so a failed draw leaves nothing that the
        // retry depends on.
        drawQuestion();
    } catch (...) {
        drawQuestion();
    }
    checkInvariants(true);
}

void PlayScreen::checkInvariants(bool questionStart) const
{
    // The flag is unused in both builds; without PIPWICK_CHECK_INVARIANTS the method does nothing.
    Q_UNUSED(questionStart);
#ifdef PIPWICK_CHECK_INVARIANTS
    PIPWICK_INVARIANT(question.isWellFormed());
#endif
}

void PlayScreen::drawQuestion()
{
    modFunctions &functions = *services().functions;
    // The letter is drawn before the four slots are filled, and the question shows its upper-case
    // form while answers show their slot prefix and lower-case form.
    question.drawLetter(functions);
    m_questionLabel->setCaption(functions.UpperLetters(question.QuestionLetter));
    for (int k = 0; k < AnswerSlots::SlotCount; ++k) {
        question.fillSlot(k, functions);
        lblAnswer[std::size_t(k)]->setCaption(AnswerSlots::prefix(k)
                                              + functions.LowerLetters(question.AnswerLetters[std::size_t(k)]));
    }
}

// KeyAscii is taken by reference but not changed here.
void PlayScreen::AnswerByKey(qint16 &KeyAscii)
{
    ErrorReport report(*services().messages, *this);
    report([&] {
        // Only the digits 1 to 4 answer: '5' or 'a' leave at once, and '3' becomes slot 2.
        if (KeyAscii < u'1' || KeyAscii > u'4')
            return;
        const int slot = KeyAscii - u'1';
        // A key answers only what a click could: once the answers are disabled (question or match
        // over), a digit must not judge the same question again and count it twice.
        if (!lblAnswer[std::size_t(slot)]->isEnabled())
            return;
        JudgeAnswer(slot);
        checkInvariants(false);
    });
}

void PlayScreen::optPrint_Click()
{
    applyTypeface(optPrint, PrintTypeface);
}

void PlayScreen::optScript_Click()
{
    applyTypeface(optScript, ScriptTypeface);
}

void PlayScreen::applyTypeface(QRadioButton *option, const QString &typeface)
{
    ErrorReport report(*services().messages, *this);
    bool selected = false;
    // selected stays false unless the read ran, and then nothing changes.
    report([&] { selected = option->isChecked(); });
    if (!selected)
        return;
    report([&] { setFontName(m_questionLabel, typeface); });
    // Each label is set in its own report call, one per answer.
    for (LetterLabel *answer : lblAnswer)
        report([&] { setFontName(answer, typeface); });
}

void PlayScreen::cmdFontLetter_Click()
{
    // If stillLoaded no longer agrees with this number once the chooser returns, the choice is
    // dropped instead of being applied to the labels it was read from.
    const quint64 load = loadNumber();
    FontChoice choice = choiceFrom(m_questionLabel->font());
    services().fontChooser->showFont(choice, window());
    if (!stillLoaded(load))
        return;
    // Whatever showFont left in choice is applied, the untouched starting font included.
    applyChoice(m_questionLabel, choice);
}

void PlayScreen::cmdFontAnswer_Click()
{
    const quint64 load = loadNumber();
    // The four answers always share one font: the chooser starts from the first.
    FontChoice choice = choiceFrom(lblAnswer[0]->font());
    services().fontChooser->showFont(choice, window());
    if (!stillLoaded(load))
        return;
    // The same choice goes to all four, which keeps them sharing one font.
    for (LetterLabel *answer : lblAnswer)
        applyChoice(answer, choice);
}

bool PlayScreen::confirmQuit()
{
    const int answer = services().messages->show(QStringLiteral("Are you sure you want to quit this game?"),
                                                 MessageStyle::YesNoExclamation, QStringLiteral("Quit This Game?"));
    // Only No keeps the game open; any other answer the message service returns counts as yes.
    return answer != MessageAnswer::No;
}

bool PlayScreen::soundOn() const
{
    return optSoundOn->isChecked();
}

void PlayScreen::Form_MouseMove()
{
    // Re-arms hover, so the next letter the pointer reaches is spoken again; resting colours undo
    // the hover colour of the last letter spoken.
    HoverArmed = true;
    paintRestingColours();
    // On its way to a letter the pointer crosses the background: the sound device opens meanwhile,
    // so that the first letter after a silence is as quick as the rest.
    if (soundOn())
        services().playback->warmUp();
}

void PlayScreen::QuestionLabel_MouseMove()
{
    // Speaks once per arming: moving about inside a letter says nothing more until the pointer has
    // crossed bare background.
    if (!(HoverArmed && soundOn()))
        return;
    // The hover colour stays on the spoken letter until Form_MouseMove repaints the resting
    // colours.
    setTextColor(m_questionLabel, questionHoverColour());
    services().playback->PlayLetterSound(question.QuestionLetter);
    HoverArmed = false;
}

void PlayScreen::lblAnswer_MouseMove(int index)
{
    if (!(HoverArmed && soundOn()))
        return;
    setTextColor(lblAnswer[std::size_t(index)], answerHoverColour());
    services().playback->PlayLetterSound(question.AnswerLetters[std::size_t(index)]);
    HoverArmed = false;
}

void PlayScreen::forwardKeys(QWidget *control)
{
    control->installEventFilter(this);
}

bool PlayScreen::eventFilter(QObject *watched, QEvent *event)
{
    HandlerScope scope(*this);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Alt and Ctrl combinations are access keys and shortcuts, not typed characters.
        const bool typed = !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
        if (typed && !key->text().isEmpty()) {
            // The first UTF-16 unit is narrowed to qint16; units above 0x7FFF turn negative and
            // fall outside '1' to '4' like any other key.
            qint16 code = static_cast<qint16>(key->text().at(0).unicode());
            AnswerByKey(code);
        }
    }
    // The base filter decides what happens to the event, so the key is not swallowed here because
    // it answered.
    return Form::eventFilter(watched, event);
}

QString PlayScreen::fullPath(const QString &relativePath) const
{
    return services().folder->fullPath(relativePath);
}

void PlayScreen::playFile(const QString &relativePath) const
{
    // The path is made full first, then handed to the playback service.
    services().playback->PlaySoundFile(fullPath(relativePath));
}
