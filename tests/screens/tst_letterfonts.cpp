// SPDX-License-Identifier: GPL-3.0-or-later
// The letters' fonts through the real font dialog, from the faces the letters are designed in, which
// on most machines are only names for stand-ins: OK without a change leaves the letters as they were,
// a family picked applies, and Print or Script clicked again brings its face back.

#include "BundledFonts.h"
#include "ModalBoxes.h"
#include "PlayScreenTesting.h"
#include "QtFontChooser.h"
#include "frmMain.h"
#include "frmMultiPlayer.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace PlayScreenTesting;

namespace {

// Both play screens with the real font dialog, and a stand-in menu to go back to.
struct Screens
{
    FakePlatform platform;
    QtFontChooser chooser;
    Services services = withRealChooser();
    StubForm menu{QStringLiteral("frmMenu"), services};
    frmMain single{services};
    frmMultiPlayer teams{services};

    Services withRealChooser()
    {
        Services s = platform.services();
        s.fontChooser = &chooser;
        return s;
    }
};

// Waits for the font dialog to be the active modal window, lets act do as the user would, then presses
// OK. Returns what the dialog showed when it came up.
QFont answerFontDialog(QWidget *fontButton, const std::function<void(QFontDialog &)> &act = {})
{
    QFont opened;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QtFontChooser::DialogName)
            return;
        poll.stop();
        opened = dialog->currentFont();
        if (act)
            act(*dialog);
        dialog->accept();
    });
    poll.start();
    QTest::mouseClick(fontButton, Qt::LeftButton);
    return opened;
}

// Picks a family in the dialog's list, keeping the style and size shown.
void pickFamily(QFontDialog &dialog, const QString &family)
{
    QFont font = dialog.currentFont();
    font.setFamily(family);
    dialog.setCurrentFont(font);
}

struct LetterFont
{
    QString name;
    double points;
    bool bold;
    bool italic;
    QString shownFamily;
    QImage pixels;

    bool operator==(const LetterFont &) const = default;
};

LetterFont letterFont(QWidget *label)
{
    const QFont f = label->font();
    return {f.family(), f.pointSizeF(), f.bold(), f.italic(), QFontInfo(f).family(), label->grab().toImage()};
}

QList<LetterFont> letterFonts(const PlayScreen &screen)
{
    QList<LetterFont> fonts{letterFont(screen.questionLabel())};
    for (LetterLabel *answer : screen.lblAnswer)
        fonts << letterFont(answer);
    return fonts;
}

// A family this machine has that the letters do not show, as the user would pick from the list.
QString anotherFamily(const QString &shown)
{
    for (const char *name : {"Arial", "Times New Roman", "Cooper Black"}) {
        const QString family = QFontInfo(QFont(QString::fromLatin1(name))).family();
        if (family != shown)
            return family;
    }
    return {};
}

} // namespace

class tst_LetterFonts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    // The faces the program ships, as it registers them at start.
    void initTestCase() { registerBundledFonts(); }
    void okWithoutAChange_data();
    void okWithoutAChange();
    void pickedFamilyThenLetterTypeAgain_data();
    void pickedFamilyThenLetterTypeAgain();
};

void tst_LetterFonts::okWithoutAChange_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("script");
    QTest::newRow("question, Print") << false << false;
    QTest::newRow("question, Script") << false << true;
    QTest::newRow("answers, Print") << true << false;
    QTest::newRow("answers, Script") << true << true;
}

void tst_LetterFonts::okWithoutAChange()
{
    QFETCH(bool, answers);
    QFETCH(bool, script);

    Screens screens;
    frmMain &s = screens.single;
    s.Show();
    if (script)
        QTest::mouseClick(s.optScript, Qt::LeftButton);
    const QString typeface = script ? PlayScreen::ScriptTypeface : PlayScreen::PrintTypeface;
    QCOMPARE(s.lblLetter()->font().family(), typeface);
    const QList<LetterFont> before = letterFonts(s);

    const QFont opened = answerFontDialog(answers ? s.cmdFontAnswer : s.cmdFontLetter);

    // The dialog opened on what the letters show, not on a default of its own.
    const LetterFont &shown = before[answers ? 1 : 0];
    QCOMPARE(opened.family(), shown.shownFamily);
    QCOMPARE(opened.pointSize(), 20);
    QVERIFY(opened.bold());
    QVERIFY(!opened.italic());
    const QList<LetterFont> after = letterFonts(s);
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].name, typeface);
        QCOMPARE(after[i].points, 20.25);
        QVERIFY(after[i].bold);
        QVERIFY(!after[i].italic);
        QCOMPARE(after[i].shownFamily, before[i].shownFamily);
        QVERIFY2(after[i].pixels == before[i].pixels, qPrintable(QStringLiteral("letter %1 looks different").arg(i)));
    }
}

void tst_LetterFonts::pickedFamilyThenLetterTypeAgain_data()
{
    QTest::addColumn<bool>("teams");
    QTest::addColumn<bool>("script");
    QTest::addColumn<bool>("accessKey");
    QTest::newRow("one player, Print clicked") << false << false << false;
    QTest::newRow("one player, Script clicked") << false << true << false;
    QTest::newRow("teams, Print clicked") << true << false << false;
    QTest::newRow("teams, Alt+P") << true << false << true;
    QTest::newRow("teams, Alt+S") << true << true << true;
}

void tst_LetterFonts::pickedFamilyThenLetterTypeAgain()
{
    QFETCH(bool, teams);
    QFETCH(bool, script);
    QFETCH(bool, accessKey);

    Screens screens;
    PlayScreen &s = teams ? static_cast<PlayScreen &>(screens.teams) : screens.single;
    s.Show();
    QRadioButton *option = script ? s.optScript : s.optPrint;
    const QString typeface = script ? PlayScreen::ScriptTypeface : PlayScreen::PrintTypeface;
    if (script)
        QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(option->isChecked());

    const QString picked = anotherFamily(QFontInfo(s.lblAnswer[0]->font()).family());
    QVERIFY(!picked.isEmpty());
    answerFontDialog(s.cmdFontAnswer, [&](QFontDialog &dialog) { pickFamily(dialog, picked); });
    for (LetterLabel *answer : s.lblAnswer) {
        QCOMPARE(answer->font().family(), picked);
        QCOMPARE(QFontInfo(answer->font()).family(), picked);
        QCOMPARE(answer->font().pointSizeF(), 20.25);
        QVERIFY(answer->font().bold());
    }
    QCOMPARE(s.questionLabel()->font().family(), typeface);

    // The option is still the selected one: a click on it applies its face again.
    if (accessKey) {
        // Access keys reach only the active window, which the dialog gave back.
        s.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window()));
        QTest::keyClick(s.window(), script ? Qt::Key_S : Qt::Key_P, Qt::AltModifier);
    } else
        QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(option->isChecked());
    for (LetterLabel *answer : s.lblAnswer) {
        QTRY_COMPARE(answer->font().family(), typeface);
        QCOMPARE(answer->font().pointSizeF(), 20.25);
        QVERIFY(answer->font().bold());
    }
    QCOMPARE(s.questionLabel()->font().family(), typeface);
    for (const ShownMessage &box : std::as_const(screens.platform.messages.shown))
        QVERIFY2(box.style != MessageStyle::OkCritical, qPrintable(box.text));
}

void tst_LetterFonts::cleanup()
{
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

QTEST_MAIN(tst_LetterFonts)
#include "tst_letterfonts.moc"
