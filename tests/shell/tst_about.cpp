// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: what it shows and where, one box however often it is opened, the keys that close
// it, and its System Info button.

#include "AppInfo.h"
#include "Fakes.h"
#include "ModalBoxes.h"
#include "PictureBox.h"
#include "Registry.h"
#include "SystemInfoLauncher.h"
#include "Twips.h"
#include "frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Each private slot is a Qt Test function, run in declaration order; a slot ending in _data fills
// the table of rows for the slot of the same name, and cleanup runs after every test function.
class tst_about : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void texts_data();
    void texts();
    void window();
    void showingAgainKeepsOneBox();
    void closing_data();
    void closing();
    void systemInfoLeavesTheBoxOpen_data();
    void systemInfoLeavesTheBoxOpen();
};

// One row per label: the object name to look up and the exact text it must show. The version row
// is built from AppInfo::Version, so it follows whatever version the build carries.
void tst_about::texts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title") << QStringLiteral("lblTitle") << QStringLiteral("Pipwick");
    QTest::newRow("version") << QStringLiteral("lblVersion")
                             << QStringLiteral("Version ") + QString::fromLatin1(AppInfo::Version);
    QTest::newRow("description")
        << QStringLiteral("lblDescription")
        << QStringLiteral("Match the correct lower case letter to the given upper case letter from 4 multiple "
                          "choice options.  For one or more players, multiple fonts available.");
    QTest::newRow("maker") << QStringLiteral("Label1") << QStringLiteral("Quillmoor Computer Services");
    QTest::newRow("telephone") << QStringLiteral("Label2") << QStringLiteral("(503) 555-0142");
    QTest::newRow("web") << QStringLiteral("lblWebsite") << QStringLiteral("www.quillmoor.example");
    QTest::newRow("e-mail") << QStringLiteral("lblEmail") << QStringLiteral("support@quillmoor.example");
}

void tst_about::texts()
{
    QFETCH(QString, control);
    QFETCH(QString, expected);

    FakePlatform platform;
    frmAbout about(platform.services());
    about.Show();
    // findChild searches all descendants of the window by object name, so a renamed control makes
    // the QVERIFY below fail before any text is compared.
    auto *label = about.window()->findChild<QLabel *>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), expected);
    // isValid needs a positive width and height, so a label with the right text but laid out with
    // no size still fails.
    QVERIFY(label->rect().isValid());
}

void tst_about::window()
{
    FakePlatform platform;
    frmAbout about(platform.services());
    about.Show();
    QWidget *box = about.window();

    QCOMPARE(box->windowTitle(), QStringLiteral("About Pipwick"));
    // The expected rectangle is given in twips and converted by twipsRect, so position and size
    // are checked together.
    QCOMPARE(box->geometry(), twipsRect(2340, 1935, 5730, 5730));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    QCOMPARE(box->minimumSize(), box->maximumSize());
    // A window of its own, not a utility window that a window manager would keep above the play
    // screens; it has a close box but no minimise or maximise button.
    const Qt::WindowFlags flags = box->windowFlags();
    // The mask keeps only the window-type bits, so a Tool, Dialog or other type fails here
    // whatever hint flags are also set.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!box->windowIcon().isNull());
    QVERIFY(!box->isModal());

    QCOMPARE(box->focusWidget(), about.cmdOK);
    QVERIFY(about.cmdOK->isDefault());
    QVERIFY(about.lblDisclaimer->text().contains(QStringLiteral("GNU General Public License")));
    QVERIFY(about.lblDisclaimer->wordWrap());
    // The notice stays clear of the buttons to its right.
    QVERIFY(about.lblDisclaimer->geometry().right() < about.cmdOK->geometry().left());
    QVERIFY(about.Image1->hasPicture());
    // The logo is drawn, stretched to the control: its white ground and the dark oval both show.
    const QImage logo = about.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(logo.size(), about.Image1->size());
    // A lightness of 255 needs all three channels at 255, so only pure white passes; (1,1) stays
    // off the very edge.
    QCOMPARE(QColor(logo.pixel(1, 1)).lightness(), 255);
    // The point sits at half the width and nine tenths of the height, and must be darker than 80
    // out of 255.
    QVERIFY(QColor(logo.pixel(logo.width() / 2, logo.height() * 9 / 10)).lightness() < 80);
}

void tst_about::showingAgainKeepsOneBox()
{
    FakePlatform platform;
    frmAbout about(platform.services());
    about.Show();
    QWidget *first = about.window();
    // Load would write this back; a second Show must only bring the box forward.
    about.lblVersion->setText(QStringLiteral("changed"));

    about.Show();
    QCOMPARE(about.window(), first);
    QCOMPARE(about.lblVersion->text(), QStringLiteral("changed"));
    // Still one load registered: the second Show did not load the form again.
    QCOMPARE(platform.forms.loadedCount(), 1);
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        boxes += w->objectName() == QLatin1String("frmAbout") && w->isVisible();
    QCOMPARE(boxes, 1);

    // Once closed, the next opening loads it afresh.
    about.cmdOK->click();
    // OK unloads the form, so the next Show must run its load again.
    QVERIFY(!about.isLoaded());
    about.Show();
    // The version text is back in place of "changed", which shows the reopening loaded the form
    // afresh.
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version ") + QString::fromLatin1(AppInfo::Version));
}

void tst_about::closing_data()
{
    QTest::addColumn<int>("key"); // 0: the close box
    QTest::addColumn<bool>("focusOnSysInfo");

    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    // Esc must close the box even when focus is on System Info rather than on OK.
    QTest::newRow("Esc from System Info") << int(Qt::Key_Escape) << true;
    QTest::newRow("close box") << 0 << false;
}

void tst_about::closing()
{
    QFETCH(int, key);
    QFETCH(bool, focusOnSysInfo);

    FakePlatform platform;
    frmAbout about(platform.services());
    about.Show();
    QWidget *box = about.window();
    if (focusOnSysInfo)
        about.cmdSysInfo->setFocus();
    if (key)
        QTest::keyClick(box->focusWidget(), Qt::Key(key));
    else
        box->close();

    QVERIFY(!about.isLoaded());
    QCOMPARE(platform.forms.loadedCount(), 0);
    // No message box is shown: closing asks no question.
    QVERIFY(platform.messages.shown.isEmpty());
}

void tst_about::systemInfoLeavesTheBoxOpen_data()
{
    QTest::addColumn<bool>("toolInstalled");
    QTest::newRow("tool started") << true;
    QTest::newRow("no tool") << false;
}

void tst_about::systemInfoLeavesTheBoxOpen()
{
    QFETCH(bool, toolInstalled);

    // This path is only stored in the registry; the start callback below records it and reports
    // success without running anything.
    const QString tool = QStringLiteral("C:\\Tools\\msinfo32.exe");
    InMemoryRegistry registry;
    if (toolInstalled)
        registry.setText(RegistryRoot::LocalMachine, SystemInfoLauncher::pathKey(), QStringLiteral("PATH"), tool);
    QStringList started;
    SystemInfoLauncher launcher(
        registry, [](const QString &) { return false; },
        [&](const QString &program) {
            started << program;
            return true;
        });

    FakePlatform platform;
    Services services = platform.services();
    services.systemInfo = &launcher;
    frmAbout about(services);
    about.Show();
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);

    QCOMPARE(started, toolInstalled ? QStringList{tool} : QStringList{});
    QCOMPARE(platform.messages.shown.size(), toolInstalled ? 0 : 1);
    if (!toolInstalled)
        QCOMPARE(platform.messages.shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    // In both rows the box stays loaded and visible after System Info, whether or not the tool
    // started.
    QVERIFY(about.isLoaded());
    QVERIFY(about.window()->isVisible());
}

void tst_about::cleanup()
{
    // Runs after every test function, so a window left behind fails the test that left it.
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

// QTEST_MAIN creates the QApplication the widgets need; the .moc include supplies the meta-object
// code for the Q_OBJECT class defined in this file.
QTEST_MAIN(tst_about)
#include "tst_about.moc"
