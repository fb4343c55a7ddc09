// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmSplash.h"

#include "Controls.h"
#include "FormRegistry.h"
#include "PictureBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>

using namespace Controls;

// The window's name is passed to Form with the services; the controls themselves are made later,
// in buildControls().
frmSplash::frmSplash(const Services &services) : Form(QStringLiteral("frmSplash"), services)
{}

WindowRole frmSplash::windowRole() const
{
    // Fixed dialog with a title but no buttons at all, and no taskbar entry.
    WindowRole role;
    // Moving is the only action the window offers, and it is marked as a utility window.
    role.actions = WindowRole::Move;
    role.utility = true;
    return role;
}

void frmSplash::buildControls(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Quillmoor"));
    // The same two sizes are passed to centreClientArea() in showFirstTime(), so a change here has
    // to be made there too.
    window->setFixedSize(twipsSize(7095, 7035));

    auto *frame1 = frame(window, QStringLiteral("Frame1"), QString(), 120, 120, 6855, 6735, arial(12));

    // The logo is stretched to fill its place in the frame, while the two faces below keep their
    // natural size.
    imgLogo = new PictureBox(Pictures::logoPng(), PictureBox::Fit::Stretch, frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    place(imgLogo, 120, 240, 6615, 4245);

    const QFont cooper = font(QStringLiteral("Cooper Black"), 14.25);
    lblPresents =
        label(frame1, QStringLiteral("lblPresents"), QStringLiteral("Presents"), 120, 4680, 6615, 495, cooper);
    lblPresents->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblPresents->setAttribute(Qt::WA_TranslucentBackground);
    // Both labels start hidden: Timer1 reveals "Presents" and Timer2 reveals the product name.
    lblPresents->hide();

    lblFileName = label(frame1, QStringLiteral("lblFileName"), QStringLiteral("Pipwick!"), 120, 5400, 6615, 495,
                        font(QStringLiteral("Cooper Black"), 17.25));
    lblFileName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColor(lblFileName, Blue);
    lblFileName->hide();

    imgSmile = new PictureBox(Pictures::smilingFace(), PictureBox::Fit::Natural, frame1);
    imgSmile->setObjectName(QStringLiteral("imgSmile"));
    place(imgSmile, 4560, 5880, 9360, 795);
    imgSmile->setEnabled(false);
    imgSmile->hide();

    imgNoSmile = new PictureBox(Pictures::neutralFace(), PictureBox::Fit::Natural, frame1);
    imgNoSmile->setObjectName(QStringLiteral("imgNoSmile"));
    // Both faces share one place, so the timers show only one of them at a time: the neutral face
    // from Timer1, then the smiling one from Timer2.
    place(imgNoSmile, 4560, 5880, 9360, 795);
    imgNoSmile->hide();

    // The three timers count from the moment the window loads, and keep ticking until it unloads.
    // Precise: a coarse timer may fire up to 5% late, a fifth of a second here, and out of order.
    const auto startTimer = [this, window](const char *name, int interval, auto handler) {
        auto *timer = new QTimer(window);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, handler);
        timer->start();
        return timer;
    };
    // With intervals of 2200, 3500 and 4300 ms, the steps fall in order: "Presents" at 2.2 s, the
    // name at 3.5 s, and the hand-over at 4.3 s. That is before Timer1's second tick at 4.4 s, so
    // each step runs once.
    Timer1 = startTimer("Timer1", Timer1Interval, [this] { Timer1_Timer(); });
    Timer2 = startTimer("Timer2", Timer2Interval, [this] { Timer2_Timer(); });
    Timer3 = startTimer("Timer3", Timer3Interval, [this] { Timer3_Timer(); });
}

void frmSplash::releaseControls()
{
    // The timers die with the window; stop them now so no tick lands after the unload.
    for (QTimer *timer : {Timer1, Timer2, Timer3})
        timer->stop();
    // Nulling the pointers leaves no stale pointer to widgets that go with the window.
    lblPresents = lblFileName = nullptr;
    imgLogo = imgSmile = imgNoSmile = nullptr;
    Timer1 = Timer2 = Timer3 = nullptr;
}

void frmSplash::showFirstTime(QWidget *window)
{
    centreClientArea(window, 7095, 7035);
    window->show();
}

void frmSplash::Timer1_Timer()
{
    lblPresents->setVisible(true);
    imgNoSmile->setVisible(true);
}

void frmSplash::Timer2_Timer()
{
    lblFileName->setVisible(true);
    imgNoSmile->setVisible(false);
    imgSmile->setVisible(true);
}

void frmSplash::Timer3_Timer()
{
    FormRegistry &forms = *services().forms;
    forms[QStringLiteral("frmBackDrop")].Show();
    forms[QStringLiteral("frmMenu")].Show();
    // The backdrop and the menu are shown before the splash unloads, so it is not the last loaded
    // form; otherwise lastFormUnloaded would quit the program.
    Unload();
}
