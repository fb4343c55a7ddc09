// SPDX-License-Identifier: GPL-3.0-or-later
// Pipwick: a letter-matching game for young children.

#include "AppInfo.h"
#include "BundledFonts.h"
#include "CommandLine.h"
#include "DesktopGuard.h"
#include "PictureBox.h"
#include "PlatformServices.h"
#include "SessionBus.h"
#include "SessionEnd.h"
#include "SystemInfoLauncher.h"
#include "frmAbout.h"
#include "frmBackDrop.h"
#include "frmMain.h"
#include "frmMenu.h"
#include "frmMultiPlayer.h"
#include "frmSplash.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <optional>

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = CommandLine::answerBeforeStart(argc, argv))
        return *answered;
    SessionBus::goWithoutIfNone();
    const QByteArray toolkitPlatform =
        DesktopGuard::platformToOpen(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!toolkitPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", toolkitPlatform);
    // Without a desktop the toolkit would abort the program: the guard says so in one line instead.
    std::optional<DesktopGuard> noDesktop(std::in_place);
    QApplication app(argc, argv);
    noDesktop.reset();
    CommandLine::noteIgnored(QCoreApplication::arguments());
    QApplication::setApplicationName(QString::fromLatin1(AppInfo::Title));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(AppInfo::Major).arg(AppInfo::Minor).arg(AppInfo::Revision));
    // Docks and compositors find the menu entry, and so the icon and name, from this.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppInfo::DesktopFileName));
    // The menu is only hidden while a game runs: the program ends when its last form unloads.
    QApplication::setQuitOnLastWindowClosed(false);
    Pictures::initialise();
    QApplication::setWindowIcon(Pictures::windowIcon());
    registerBundledFonts();

    PlatformServices platform;
    PlatformSystemInfoLauncher systemInfo;
    Services services = platform.services();
    services.systemInfo = &systemInfo;
    FormRegistry &forms = platform.forms;

    frmSplash splash(services);
    frmBackDrop backDrop(services);
    frmMenu menu(services);
    frmMain main(services);
    frmMultiPlayer multiPlayer(services);
    frmAbout about(services);

    QObject::connect(&forms, &FormRegistry::lastFormUnloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    closeWhenTheSessionEnds(app, forms);

    splash.Show();
    // The sounds load once the splash is on screen, so start-up stays quick.
    QTimer::singleShot(100, &app, [&platform] { platform.preloadSounds(); });
    return app.exec();
}
