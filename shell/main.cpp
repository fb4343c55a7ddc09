// SPDX-License-Identifier: GPL-3.0-or-later
// Pipwick: a letter-matching game for young children.

#include "AppInfo.h"
#include "BundledFonts.h"
#include "GameFiles.h"
#include "CommandLine.h"
#include "FormRegistry.h"
#include "MessageBoxService.h"
#include "PictureBox.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "RandomSource.h"
#include "Services.h"
#include "SdlSoundPlayer.h"
#include "SessionBus.h"
#include "SessionEnd.h"
#include "frmBackDrop.h"
#include "frmMenu.h"
#include "frmSplash.h"
#include "modFunctions.h"
#include "QtFontChooser.h"
#include "SystemInfoLauncher.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmMultiPlayer.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <optional>

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = CommandLine::answerBeforeStart(argc, argv))
        return *answered;
    SessionBus::goWithoutIfNone();
    QApplication app(argc, argv);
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

    ClockRandomSource random;
    modFunctions functions(random);
    ApplicationProgramFolder folder;
    SdlSoundPlayer player;
    SystemBeeper beeper;
    Playback playback(player, folder, functions);
    QtMessageBoxService messages;
    QtFontChooser fontChooser;
    PlatformSystemInfoLauncher systemInfo;
    FormRegistry forms;

    Services services;
    services.messages = &messages;
    services.functions = &functions;
    services.playback = &playback;
    services.beeper = &beeper;
    services.folder = &folder;
    services.forms = &forms;
    services.fontChooser = &fontChooser;
    services.systemInfo = &systemInfo;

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
    QTimer::singleShot(100, &player, [&] { player.preload(GameFiles::soundPaths(folder)); });
    return app.exec();
}
