// SPDX-License-Identifier: GPL-3.0-or-later
// Reading registry values, and finding and starting the System Information tool, over an in-memory
// registry and a pretend machine whose files and programs the test decides.

#include "Failure.h"
#include "Fakes.h"
#include "ModalBoxes.h"
#include "Registry.h"
#include "SystemInfoLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Taken from the launcher, so the tests store values under whatever keys it reads.
const QString PathKey = SystemInfoLauncher::pathKey();
const QString LocationKey = SystemInfoLauncher::locationKey();
// Used only by the GetKeyValue tests.
const QString SomeKey = QStringLiteral("SOFTWARE\\Pipwick\\Test");

// A machine with a given set of files and programs on its search path; starting a program succeeds
// only for a file that is there, as starting a missing file fails.
struct PretendMachine
{
    // The paths that exist; both the existence check and the start callback look here.
    QSet<QString> files;
    // Maps a program name to its full path; a name not in the map gives an empty string from
    // value().
    QHash<QString, QString> onPath;
    // Both lists record calls in the order they were made, so tests can compare them exactly.
    QStringList startRequests;
    QStringList existenceChecks;

    // The callbacks capture this, so the machine must outlive the launcher it returns.
    SystemInfoLauncher launcher(Registry &registry, const QStringList &counterparts = {})
    {
        return SystemInfoLauncher(
            registry,
            [this](const QString &path) {
                existenceChecks << path;
                return files.contains(path);
            },
            [this](const QString &program) {
                startRequests << program;
                return files.contains(program);
            },
            counterparts, [this](const QString &name) { return onPath.value(name); });
    }
};

} // namespace

class tst_sysinfo : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void getKeyValue_data();
    void getKeyValue();
    void valueOfNoBytes();
    void startSysInfo_data();
    void startSysInfo();
    void counterpartStartsWithoutShell();
};

// The same cases are read from Wine's registry through the Windows calls by
// tests/windows/registry_under_wine.py.
void tst_sysinfo::getKeyValue_data()
{
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("expectedRead");
    QTest::addColumn<QString>("expectedText");

    const QByteArray path("C:\\Program Files\\MSInfo\\msinfo32.exe");
    const QString pathText = QString::fromLatin1(path);
    const QString before = QStringLiteral("before");
    const quint32 text = RegistryType::Text;
    const quint32 dword = RegistryType::DoubleWord;

    // A trailing NUL is dropped, so both rows give the same text.
    QTest::newRow("text with its NUL") << true << text << (path + '\0') << true << pathText;
    QTest::newRow("text without a NUL") << true << text << path << true << pathText;
    // A lone NUL reads as success with empty text.
    QTest::newRow("text of just a NUL") << true << text << QByteArray(1, '\0') << true << QString();
    // These two rows set the limit at 1024 bytes: 1024 bytes read whole, 1025 fail and leave the
    // text empty.
    QTest::newRow("text filling the buffer")
        << true << text << QByteArray(1024, 'x') << true << QString(1024, QLatin1Char('x'));
    QTest::newRow("text longer than the buffer") << true << text << QByteArray(1025, 'x') << false << QString();
    // The four bytes form one number, lowest byte first, written in decimal: 04 03 02 01 gives
    // 0x01020304, that is 16909060.
    QTest::newRow("double word") << true << dword << QByteArray("\x10\x00\x00\x00", 4) << true << QStringLiteral("16");
    QTest::newRow("double word, all bytes used")
        << true << dword << QByteArray("\x04\x03\x02\x01", 4) << true << QStringLiteral("16909060");
    // 05 00 01 00 gives 0x00010005, that is 65541, so a zero byte inside does not end the value.
    QTest::newRow("double word with a zero byte inside")
        << true << dword << QByteArray("\x05\x00\x01\x00", 4) << true << QStringLiteral("65541");
    QTest::newRow("double word zero") << true << dword << QByteArray(4, '\0') << true << QStringLiteral("0");
    // Types other than text and double word still report success but leave the caller's text as it
    // was, "before".
    QTest::newRow("expandable text is another type")
        << true << RegistryType::ExpandText << (path + '\0') << true << before;
    QTest::newRow("binary is another type")
        << true << RegistryType::Binary << QByteArray("\x01\x02", 2) << true << before;
    // A missing value and a missing key both report failure and clear the text, though it started
    // as "before".
    QTest::newRow("missing value") << true << quint32(0) << QByteArray() << false << QString();
    QTest::newRow("missing key") << false << quint32(0) << QByteArray() << false << QString();
}

void tst_sysinfo::getKeyValue()
{
    QFETCH(bool, keyExists);
    QFETCH(quint32, type);
    QFETCH(QByteArray, stored);
    QFETCH(bool, expectedRead);
    QFETCH(QString, expectedText);

    InMemoryRegistry registry;
    if (keyExists) {
        // A second value keeps the key present even in rows where the wanted value is not stored.
        registry.setValue(RegistryRoot::LocalMachine, SomeKey, QStringLiteral("Other"), RegistryType::Text, "x");
        // Type 0 marks the rows where the wanted value is not stored at all.
        if (type != 0)
            registry.setValue(RegistryRoot::LocalMachine, SomeKey, QStringLiteral("Wanted"), type, stored);
    }

    // Starting from "before" shows whether the read overwrote, cleared or kept the text.
    QString KeyVal = QStringLiteral("before");
    QCOMPARE(GetKeyValue(registry, RegistryRoot::LocalMachine, SomeKey, QStringLiteral("Wanted"), KeyVal),
             expectedRead);
    QCOMPARE(KeyVal, expectedText);
    // Read rights only, and no key left open.
    for (quint32 access : std::as_const(registry.accessRequested))
        QCOMPARE(access, RegistryAccess::QueryValue);
    // Every key opened during the read has been closed again, on success and failure alike.
    QCOMPARE(registry.openKeyCount(), 0);
}

void tst_sysinfo::valueOfNoBytes()
{
    // Reading it fails outright, with the key still closed, and System Info gives up at once.
    InMemoryRegistry registry;
    // A text value of no bytes at all, unlike the lone NUL, which reads as empty text.
    registry.setValue(RegistryRoot::LocalMachine, PathKey, QStringLiteral("PATH"), RegistryType::Text, {});
    registry.setText(RegistryRoot::LocalMachine, LocationKey, QStringLiteral("MSINFO"), QStringLiteral("C:\\MSInfo"));

    QString KeyVal;
    QVERIFY_THROWS_EXCEPTION(
        Failure, GetKeyValue(registry, RegistryRoot::LocalMachine, PathKey, QStringLiteral("PATH"), KeyVal));
    QCOMPARE(registry.openKeyCount(), 0);

    PretendMachine machine;
    machine.files.insert(QStringLiteral("C:\\MSInfo\\MSINFO32.EXE"));
    FakeMessageBox messages;
    // The folder under the second key holds the tool, yet nothing is tested or started: the failed
    // first read ends the search.
    machine.launcher(registry).StartSysInfo(messages);
    QVERIFY(machine.startRequests.isEmpty());
    QVERIFY(machine.existenceChecks.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(registry.openKeyCount(), 0);
}

void tst_sysinfo::startSysInfo_data()
{
    QTest::addColumn<QString>("value1"); // empty: not stored
    QTest::addColumn<QString>("value2"); // empty: not stored
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("onPath"); // hardinfo installed as a counterpart
    QTest::addColumn<QStringList>("expectedStarts");
    QTest::addColumn<bool>("expectedMessage");

    const QString tool = QStringLiteral("C:\\Tools\\MSInfo\\msinfo32.exe");
    const QString folder = QStringLiteral("C:\\Shared\\MSInfo");
    const QString folderTool = folder + QStringLiteral("\\MSINFO32.EXE");
    const QString counterpart = QStringLiteral("/usr/bin/hardinfo");

    QTest::newRow("value 1 names an existing tool")
        << tool << folder << QStringList{tool, folderTool} << false << QStringList{tool} << false;
    // The first value is used as found: its missing file is still started, the start fails, and
    // the folder under the second key is not tried though it holds the tool.
    QTest::newRow("value 1 names a missing file, value 2 not tried")
        << tool << folder << QStringList{folderTool} << false << QStringList{tool} << true;
    // From a folder value the launcher builds the path by adding "\MSINFO32.EXE".
    QTest::newRow("value 1 missing, value 2 folder holds the tool")
        << QString() << folder << QStringList{folderTool} << false << QStringList{folderTool} << false;
    QTest::newRow("value 1 missing, value 2 folder without the tool")
        << QString() << folder << QStringList{} << false << QStringList{} << true;
    QTest::newRow("both missing") << QString() << QString() << QStringList{} << false << QStringList{} << true;
    QTest::newRow("registry tool wins over a counterpart")
        << tool << QString() << QStringList{tool, counterpart} << true << QStringList{tool} << false;
    QTest::newRow("no registry, counterpart installed")
        << QString() << QString() << QStringList{counterpart} << true << QStringList{counterpart} << false;
    // The counterpart is found on the search path but its file is absent, so the start fails and
    // the message shows.
    QTest::newRow("no registry, counterpart found but will not start")
        << QString() << QString() << QStringList{} << true << QStringList{counterpart} << true;
}

void tst_sysinfo::startSysInfo()
{
    QFETCH(QString, value1);
    QFETCH(QString, value2);
    QFETCH(QStringList, files);
    QFETCH(bool, onPath);
    QFETCH(QStringList, expectedStarts);
    QFETCH(bool, expectedMessage);

    InMemoryRegistry registry;
    if (!value1.isEmpty())
        registry.setText(RegistryRoot::LocalMachine, PathKey, QStringLiteral("PATH"), value1);
    if (!value2.isEmpty())
        registry.setText(RegistryRoot::LocalMachine, LocationKey, QStringLiteral("MSINFO"), value2);

    PretendMachine machine;
    machine.files = QSet<QString>(files.cbegin(), files.cend());
    if (onPath)
        machine.onPath.insert(QStringLiteral("hardinfo"), QStringLiteral("/usr/bin/hardinfo"));
    FakeMessageBox messages;
    // Counterparts are tried in list order; the first is never on this machine's path, so only the
    // second can be found.
    machine.launcher(registry, {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo")}).StartSysInfo(messages);

    // Compared exactly, so an extra start or a different order fails.
    QCOMPARE(machine.startRequests, expectedStarts);
    if (expectedMessage) {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
        // The unavailable message has only an OK button and the program's title.
        QCOMPARE(messages.shown[0].style, MessageStyle::OkOnly);
        QCOMPARE(messages.shown[0].title, QStringLiteral("Pipwick"));
    } else {
        QVERIFY(messages.shown.isEmpty());
    }
    // Once value 1 is read, the location key is not asked and no file is tested.
    if (!value1.isEmpty())
        QVERIFY(machine.existenceChecks.isEmpty());
    QCOMPARE(registry.openKeyCount(), 0);
}

void tst_sysinfo::counterpartStartsWithoutShell()
{
#ifdef Q_OS_WIN
    // On Windows the tool is found only through the registry, so there is no counterpart to start.
    QSKIP("Windows finds its tool through the registry only");
#else
    // A counterpart in a folder whose name a shell would split; it notes how many arguments it got.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // A space in the folder name splits the path if a shell reads the command line.
    const QString folder = temp.filePath(QStringLiteral("system tools"));
    QVERIFY(QDir().mkpath(folder));
    // The first name of the real counterpart list is the one created in the folder.
    const QStringList counterparts = PlatformSystemInfoLauncher::counterparts();
    QVERIFY(!counterparts.isEmpty());
    QFile program(folder + QLatin1Char('/') + counterparts.first());
    QVERIFY(program.open(QIODevice::WriteOnly));
    // Shell built-ins only: the search path holds nothing but this folder.
    program.write("#!/bin/sh\necho \"$#\" > \"${0%/*}/started\"\n");
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // PATH is replaced just for the start and put back right after it, so later tests see the old
    // one.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder));
    FakeMessageBox messages;
    PlatformSystemInfoLauncher().StartSysInfo(messages);
    qputenv("PATH", oldPath);

    QVERIFY(messages.shown.isEmpty());
    const auto argumentCount = [&] {
        QFile started(folder + QStringLiteral("/started"));
        return started.open(QIODevice::ReadOnly) ? started.readAll() : QByteArray();
    };
    // Started as a separate process, it may write late, so the file is polled; "0" means it ran
    // from its full path with no arguments, with the folder name not split.
    QTRY_COMPARE(argumentCount(), QByteArray("0\n"));
#endif
}

void tst_sysinfo::cleanup()
{
    // Runs after every test function, so a window left behind fails the test that left it.
    PIPWICK_VERIFY_NO_WINDOW_LEFT();
}

// QTEST_MAIN creates a QApplication, since StartSysInfo shows its message through message box
// services.
QTEST_MAIN(tst_sysinfo)
#include "tst_sysinfo.moc"
