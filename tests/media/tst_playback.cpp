// SPDX-License-Identifier: GPL-3.0-or-later
// How asset paths are formed from the program folder, and what the two playback operations hand to
// the sound player.

#include "Failure.h"
#include "Fakes.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "modFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

class tst_Playback : public QObject
{
    Q_OBJECT

private slots:
    void join_data();
    void join();
    void playLetterSound_data();
    void playLetterSound();
    void playLetterSoundOutOfRange();
    void playSoundFileEveryCall();
    void applicationFolder();
};

void tst_Playback::join_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");

    // A folder in the platform's own form, as the program would find it under C:\Games\Letters.
    QTest::newRow("drive-style folder") << QDir::toNativeSeparators(QStringLiteral("C:/Games/Letters"))
                                        << QStringLiteral("\\Sounds\\Yay.wav")
                                        << QDir::toNativeSeparators(QStringLiteral("C:/Games/Letters/Sounds/Yay.wav"));
    QTest::newRow("unix folder") << QStringLiteral("/opt/pipwick") << QStringLiteral("\\Sounds\\B.wav")
                                 << QDir::toNativeSeparators(QStringLiteral("/opt/pipwick/Sounds/B.wav"));
    // The root folder is the empty text, so the path still has exactly one separator before Sounds.
    QTest::newRow("root folder") << QString() << QStringLiteral("\\Sounds\\A.wav")
                                 << QDir::toNativeSeparators(QStringLiteral("/Sounds/A.wav"));
    // Plain concatenation: nothing in the folder is cleaned up, and letter case stays as written.
    QTest::newRow("nothing normalised") << QStringLiteral("/opt/./pipwick") << QStringLiteral("\\Sounds\\peeeooop.wav")
                                        << QDir::toNativeSeparators(
                                               QStringLiteral("/opt/./pipwick/Sounds/peeeooop.wav"));
#ifndef Q_OS_WIN
    // A backslash is an ordinary character of a Linux folder name; only the relative path's are mapped.
    QTest::newRow("backslash inside a folder name")
        << QStringLiteral("/home/kid/odd\\name") << QStringLiteral("\\Sounds\\Z.wav")
        << QStringLiteral("/home/kid/odd\\name/Sounds/Z.wav");
#endif
}

void tst_Playback::join()
{
    QFETCH(QString, folder);
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    QCOMPARE(ProgramFolder::join(folder, relative), expected);
    QCOMPARE(FakeProgramFolder(folder).fullPath(relative), expected);
}

void tst_Playback::playLetterSound_data()
{
    QTest::addColumn<int>("letterIndex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("A") << 0 << QStringLiteral("/games/letters/Sounds/A.wav");
    QTest::newRow("M") << 12 << QStringLiteral("/games/letters/Sounds/M.wav");
    QTest::newRow("Z") << 25 << QStringLiteral("/games/letters/Sounds/Z.wav");
}

void tst_Playback::playLetterSound()
{
    QFETCH(int, letterIndex);
    QFETCH(QString, expected);

    ScriptedRandom random;
    modFunctions functions(random);
    functions.LoadLetterTables();
    FakeSoundPlayer player;
    FakeProgramFolder folder(QStringLiteral("/games/letters"));
    Playback playback(player, folder, functions);

    playback.PlayLetterSound(static_cast<qint16>(letterIndex));
    QCOMPARE(player.played, QStringList{expected});
}

void tst_Playback::playLetterSoundOutOfRange()
{
    // No range test of its own: the table read fails, the caller's error report shows it, and
    // nothing is played.
    ScriptedRandom random;
    modFunctions functions(random);
    functions.LoadLetterTables();
    FakeSoundPlayer player;
    FakeProgramFolder folder;
    Playback playback(player, folder, functions);

    for (const qint16 index : {qint16(-1), qint16(26)}) {
        try {
            playback.PlayLetterSound(index);
            QFAIL("an index outside the table played");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), QStringLiteral("Subscript out of range"));
        }
    }
    QVERIFY(player.played.isEmpty());
}

void tst_Playback::playSoundFileEveryCall()
{
    ScriptedRandom random;
    modFunctions functions(random);
    FakeSoundPlayer player;
    FakeProgramFolder folder;
    Playback playback(player, folder, functions);

    const QString path = folder.fullPath(QStringLiteral("\\Sounds\\Fanfare.wav"));
    playback.PlaySoundFile(path);
    playback.PlaySoundFile(path);
    // Each call is one play: the player, not Playback, decides that the second cuts off the first.
    QCOMPARE(player.played, (QStringList{path, path}));
}

void tst_Playback::applicationFolder()
{
    const QString path = ApplicationProgramFolder().path();
    QVERIFY(!path.isEmpty());
    QVERIFY2(!path.endsWith(QDir::separator()), qPrintable(path));
    QCOMPARE(path, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    QVERIFY(QFileInfo(path).isDir());
    // The test program lives beside its own file, so the folder joined with its name finds it.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(QFileInfo::exists(ApplicationProgramFolder().fullPath(QLatin1Char('\\') + self)));
}

QTEST_MAIN(tst_Playback)
#include "tst_playback.moc"
