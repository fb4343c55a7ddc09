// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMenu.h"

#include "Controls.h"
#include "FormRegistry.h"
#include "MessageBoxService.h"
#include "PictureBox.h"
#include "modFunctions.h"

#include <QAction>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Controls;

namespace {
constexpr int ClientWidth = 6030;
constexpr int ClientHeight = 3195;

} // namespace

frmMenu::frmMenu(const Services &services) : Form(QStringLiteral("frmMenu"), services)
{}

WindowRole frmMenu::windowRole() const
{
    // Fixed dialog with only a close box, and no taskbar entry. A window of its own, not a utility
    // window: a window manager keeps those above all of a program's windows, the About box included.
    WindowRole role;
    role.actions = WindowRole::Move | WindowRole::Close;
    return role;
}

void frmMenu::buildControls(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Pipwick"));

    // The menu bar sits above the client area, which keeps its own size.
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(menuBar);
    AboutApp = menuBar->addAction(QStringLiteral("About..."));
    AboutApp->setObjectName(QStringLiteral("AboutApp_0"));
    connect(AboutApp, &QAction::triggered, this, [this] { AboutApp_Click(); });

    auto *client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twipsSize(ClientWidth, ClientHeight));
    layout->addWidget(client);
    window->setFixedSize(window->sizeHint());

    // Decoration first, so the frame and the buttons cover it. The third face pokes out above the
    // client area and is clipped.
    static constexpr int positions[11][2] = {{120, 0},    {240, 1200},  {1800, -240}, {1680, 2520},
                                             {240, 2280}, {4080, 840},  {3360, 2400}, {5160, 2400},
                                             {3480, 0},   {5400, 1320}, {4440, 1800}};
    for (int i = 0; i < 11; ++i) {
        auto *face = new PictureBox(Pictures::smilingFace(), PictureBox::Fit::Natural, client);
        face->setObjectName(QStringLiteral("imgSmile_%1").arg(i));
        place(face, positions[i][0], positions[i][1], 9360, 795);
        face->setEnabled(false);
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        imgSmile[std::size_t(i)] = face;
    }

    const QFont buttonFont = arial(9.75, true);
    cmdPlay = button(client, QStringLiteral("cmdPlay"), QStringLiteral("&Play"), 4680, 120, 1215, 495, buttonFont);
    cmdQuit = button(client, QStringLiteral("cmdQuit"), QStringLiteral("&Quit"), 4680, 840, 1215, 495, buttonFont);
    Frame1 = frame(client, QStringLiteral("Frame1"), QStringLiteral("Number of Players"), 480, 480, 3615, 2055,
                   arial(12, true));
    optSinglePlayer =
        option(Frame1, QStringLiteral("optSinglePlayer"), QStringLiteral("&1 Player"), 600, 480, 2295, 495, arial(12));
    optMultiPlayers = option(Frame1, QStringLiteral("optMultiPlayers"), QStringLiteral("&2 or Team Players"), 600, 1080,
                             2535, 495, arial(12));

    describe(cmdPlay, QStringLiteral("Starts a game"));
    describe(cmdQuit, QStringLiteral("Quits Pipwick"));
    describe(optSinglePlayer, QStringLiteral("One player plays against a tally"));
    describe(optMultiPlayers, QStringLiteral("Two teams, Blue and Red, play a match"));

    QWidget::setTabOrder(cmdPlay, cmdQuit);
    QWidget::setTabOrder(cmdQuit, optSinglePlayer);
    QWidget::setTabOrder(optSinglePlayer, optMultiPlayers);

    auto *formWindow = static_cast<FormWindow *>(window);
    formWindow->setDefaultButton(cmdPlay);
    cmdPlay->setDefault(true);

    connect(cmdPlay, &QPushButton::clicked, this, [this] { cmdPlay_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    cmdPlay->setFocus();
}

void frmMenu::releaseControls()
{
    cmdPlay = cmdQuit = nullptr;
    Frame1 = nullptr;
    optSinglePlayer = optMultiPlayers = nullptr;
    AboutApp = nullptr;
    imgSmile.fill(nullptr);
}

void frmMenu::showFirstTime(QWidget *window)
{
    centreWindow(window);
    window->show();
    cmdPlay->setFocus();
}

void frmMenu::Form_Load()
{
    optSinglePlayer->setChecked(true);
}

void frmMenu::cmdPlay_Click()
{
    services().functions->LoadLetterTables();
    Hide();
    FormRegistry &forms = *services().forms;
    if (optSinglePlayer->isChecked())
        forms[QStringLiteral("frmMain")].Show();
    else
        forms[QStringLiteral("frmMultiPlayer")].Show();
}

void frmMenu::cmdQuit_Click()
{
    Unload();
}

void frmMenu::AboutApp_Click()
{
    if (Form *about = services().forms->find(QStringLiteral("frmAbout")))
        about->Show();
}

void frmMenu::Form_Unload(bool &cancel)
{
    FormRegistry &forms = *services().forms;
    try {
        const int answer = services().messages->show(QStringLiteral("Are you sure you want to quit?"),
                                                     MessageStyle::YesNoExclamation, QStringLiteral("Confirm Exit"));
        if (answer == MessageAnswer::No) {
            cancel = true;
            return;
        }
    } catch (...) {
        // Without a way to ask, quitting goes ahead.
    }
    forms[QStringLiteral("frmBackDrop")].Unload();
    // The program runs on while the About box is open: it comes to the front, so the program never
    // runs on out of sight, behind another program or minimised.
    if (Form *about = forms.find(QStringLiteral("frmAbout")); about && about->isLoaded())
        about->Show();
}
