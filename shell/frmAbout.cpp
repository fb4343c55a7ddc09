// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmAbout.h"

#include "AppInfo.h"
#include "Contacts.h"
#include "Controls.h"
#include "MessageBoxService.h"
#include "PictureBox.h"
#include "SystemInfoLauncher.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace Controls;

namespace {

// Draws a solid rule as a filled, frameless QFrame, with the colour given as BGR; its width is
// right minus left, so Line1_1, from 90 to 5654, is 5564 wide.
QFrame *line(QWidget *parent, const QString &name, unsigned int bgr, int left, int top, int right, int thickness)
{
    auto *rule = new QFrame(parent);
    rule->setObjectName(name);
    rule->setFrameShape(QFrame::NoFrame);
    // Without auto-fill the frame is transparent and the palette's Window colour is never painted.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, fromBgr(bgr));
    rule->setPalette(palette);
    place(rule, left, top, right - left, thickness);
    return rule;
}

// The design's button widths were made for a narrower default font than most desktops have: where a
// caption would touch the button's edges, its font steps down until it fits.
void fitCaption(QPushButton *button)
{
    QFont f = button->font();
    // Each pass takes off half a point, stopping at 7 points: from 9 points, at most four steps
    // reach 7. A pixel-sized font reports -1 points, so it is never shrunk.
    while (button->sizeHint().width() > button->width() && f.pointSizeF() > 7.0) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        button->setFont(f);
    }
}

} // namespace

frmAbout::frmAbout(const Services &services) : Form(QStringLiteral("frmAbout"), services)
{}

QString frmAbout::disclaimer()
{
    return QStringLiteral("Pipwick is free software: you may share and change it under the GNU General Public "
                          "License, version 3 or any later version. It is distributed in the hope that it will be "
                          "useful, but WITHOUT ANY WARRANTY.");
}

WindowRole frmAbout::windowRole() const
{
    // Fixed dialog with only a close box, and no taskbar entry. A window of its own, not a utility
    // window, which a window manager would keep above a play screen opened after it.
    WindowRole role;
    // Only move and close: no minimise or maximise button.
    role.actions = WindowRole::Move | WindowRole::Close;
    return role;
}

void frmAbout::buildControls(QWidget *window)
{
    window->setFixedSize(twipsSize(ClientWidth, ClientHeight));
    window->setWindowIcon(Pictures::windowIcon());

    // Created in tab order: the two buttons take the focus, the labels never do.
    cmdOK = button(window, QStringLiteral("cmdOK"), QStringLiteral("OK"), 4245, 4545, 1260, 345, window->font());
    cmdSysInfo = button(window, QStringLiteral("cmdSysInfo"), QStringLiteral("&System Info..."), 4260, 4995, 1245, 345,
                        window->font());
    // The fit compares against the button's placed width, so it must come after button() has sized
    // it.
    fitCaption(cmdOK);
    fitCaption(cmdSysInfo);
    describe(cmdOK, QStringLiteral("Closes this box"));
    describe(cmdSysInfo, QStringLiteral("Starts the system information tool"));

    const QFont sansSerif = font(QStringLiteral("MS Sans Serif"), 9.75);
    // Left empty here; Form_Load fills the four texts from AppInfo on each load.
    lblDescription = label(window, QStringLiteral("lblDescription"), QString(), 1650, 1125, 3885, 1170, sansSerif);
    lblDescription->setWordWrap(true);
    lblDisclaimer = label(window, QStringLiteral("lblDisclaimer"), QString(), 240, 4320, 3870, 1305, window->font());
    lblDisclaimer->setWordWrap(true);
    lblTitle = label(window, QStringLiteral("lblTitle"), QString(), 1650, 240, 3885, 480, sansSerif);
    lblVersion = label(window, QStringLiteral("lblVersion"), QString(), 1650, 780, 3885, 225, sansSerif);

    Label1 = label(window, QStringLiteral("Label1"), Contacts::makerName(), 139, 2520, 5415, 375,
                   font(QStringLiteral("Cooper Black"), 14.25));
    Label2 = label(window, QStringLiteral("Label2"), Contacts::supportPhone(), 240, 3000, 5295, 255, arial(12));
    lblWebsite = label(window, QStringLiteral("lblWebsite"), Contacts::website(), 240, 3360, 5295, 375, arial(12));
    lblEmail = label(window, QStringLiteral("lblEmail"), Contacts::email(), 135, 3720, 5415, 375, arial(12));
    for (QLabel *centred : {Label1, Label2, lblWebsite, lblEmail})
        centred->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel *text : {lblDescription, lblDisclaimer, lblTitle, lblVersion, Label1, Label2, lblWebsite, lblEmail})
        setTextColor(text, Black);

    // Stretch fills the placed rectangle whatever the logo's own proportions.
    Image1 = new PictureBox(Pictures::logoJpeg(), PictureBox::Fit::Stretch, window);
    Image1->setObjectName(QStringLiteral("Image1"));
    place(Image1, 0, 120, 1455, 1575);

    // An engraved rule: a grey line with a wider white one just beneath it.
    Line1[1] = line(window, QStringLiteral("Line1_1"), 0x00808080, 90, 4125, 5654, 15);
    // The white line starts 15 lower and 15 further right, just below the 15-thick grey one, which
    // gives the engraved look.
    Line1[0] = line(window, QStringLiteral("Line1_0"), 0x00FFFFFF, 105, 4140, 5654, 30);

    QWidget::setTabOrder(cmdOK, cmdSysInfo);

    // Relies on buildControls being handed the form's FormWindow; any other widget would make this
    // cast invalid.
    auto *formWindow = static_cast<FormWindow *>(window);
    formWindow->setDefaultButton(cmdOK);
    // OK is both default and cancel button, so Enter and Escape both close the box.
    formWindow->setCancelButton(cmdOK);
    cmdOK->setDefault(true);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    cmdOK->setFocus();
}

void frmAbout::releaseControls()
{
    // The widgets are children of the window and are not deleted here; clearing the pointers keeps
    // later calls from reaching them.
    cmdOK = cmdSysInfo = nullptr;
    lblDescription = lblDisclaimer = lblTitle = lblVersion = nullptr;
    Label1 = Label2 = lblWebsite = lblEmail = nullptr;
    Image1 = nullptr;
    Line1.fill(nullptr);
}

void frmAbout::showFirstTime(QWidget *window)
{
    // The stored position is measured from the screen's own corner, not its free area.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the origin is (0, 0). On a second screen whose corner is at x 1920,
    // the converted rectangle is shifted 1920 pixels right.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    window->setGeometry(twipsRect(ClientLeft, ClientTop, ClientWidth, ClientHeight).translated(origin));
    window->show();
    // Focus is set again after show, since showing the window can move it.
    cmdOK->setFocus();
}

void frmAbout::Form_Load()
{
    const QString title = QString::fromLatin1(AppInfo::Title);
    window()->setWindowTitle(QStringLiteral("About ") + title);
    // With Major 1, Minor 2 and Revision 3 this reads "Version 1.2.3".
    lblVersion->setText(
        QStringLiteral("Version %1.%2.%3").arg(AppInfo::Major).arg(AppInfo::Minor).arg(AppInfo::Revision));
    lblTitle->setText(title);
    // The description is decoded as UTF-8, the title as Latin-1.
    lblDescription->setText(QString::fromUtf8(AppInfo::FileDescription));
    lblDisclaimer->setText(disclaimer());
}

void frmAbout::cmdOK_Click()
{
    // Closing goes through Form's Unload, the same path the close box takes.
    Unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // With no launcher among the services, the user gets the same message the launcher shows when
    // no tool starts.
    if (services().systemInfo)
        services().systemInfo->StartSysInfo(*services().messages);
    else
        services().messages->show(SystemInfoLauncher::unavailableText(), MessageStyle::OkOnly,
                                  QString::fromLatin1(AppInfo::Title));
}
