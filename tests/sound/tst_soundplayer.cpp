// SPDX-License-Identifier: GPL-3.0-or-later
// MixingSoundPlayer where nothing needs to be heard: without any sound device, with files that cannot be
// played, with a file that is played again and again, and against a sound server that goes away and
// comes back. SDL's dummy driver stands in for a device (it plays into nothing, at the pace of a real
// one), so no sound card is needed; what is heard is tested by tst_sdlsound.

#include "MixingSoundPlayer.h"
#include "WavFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <SDL.h>

#include <csignal>
#include <sys/stat.h>

namespace {

using WavFiles::Rate;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The threads of this process: an audio subsystem that is let go leaves none of its own behind.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Read system calls made so far by the calling thread.
qint64 readCallsOfThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class tst_SoundPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSoundDevice_data();
    void noSoundDevice();
    void keptSoundIsNotReadAgain();
    void brokenFileIsSilent_data();
    void brokenFileIsSilent();
    void serverComesAndGoes();

private:
    QString sound(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // The test session's sound server, for the one case that plays to it.
    QByteArray m_server;
};

void tst_SoundPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No sound server, whatever the machine has: SDL's dummy device plays.
    m_server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pipwick/native");
    qputenv("SDL_AUDIODRIVER", "dummy");
    writeFile(sound(QStringLiteral("Short.wav")), WavFiles::tone(1760, 0.3));
    writeFile(sound(QStringLiteral("Long.wav")), WavFiles::tone(440, 4.0));
    writeFile(sound(QStringLiteral("Half.wav")), WavFiles::tone(440, 0.5));
}

void tst_SoundPlayer::noSoundDevice_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QByteArray>("alsaConfig");
    QTest::addColumn<bool>("opens");

    // The sound server is not there, and only it is tried.
    QTest::newRow("no sound server, and only it tried") << QByteArray("pulseaudio") << QByteArray() << false;
    // SDL falls back on ALSA, which finds no sound card: its subsystem starts, and must be let go.
    QTest::newRow("no sound server, ALSA without a card") << QByteArray() << QByteArray("\n") << false;
    // ALSA alone, with a device of its own (one that plays into nothing).
    QTest::newRow("no sound server, an ALSA device")
        << QByteArray() << QByteArray("pcm.!default {\n    type null\n}\n") << true;
}

void tst_SoundPlayer::noSoundDevice()
{
    QFETCH(QByteArray, driver);
    QFETCH(QByteArray, alsaConfig);
    QFETCH(bool, opens);

    const QByteArray sdlDriver = qgetenv("SDL_AUDIODRIVER");
    const QByteArray alsaPath = qgetenv("ALSA_CONFIG_PATH");
    const auto restore = qScopeGuard([&] {
        qputenv("SDL_AUDIODRIVER", sdlDriver);
        alsaPath.isNull() ? qunsetenv("ALSA_CONFIG_PATH") : qputenv("ALSA_CONFIG_PATH", alsaPath);
    });
    driver.isEmpty() ? qunsetenv("SDL_AUDIODRIVER") : qputenv("SDL_AUDIODRIVER", driver);
    if (!alsaConfig.isEmpty()) {
        // A file of its own for each case: ALSA reads its configuration again only when the list of files
        // changes, or one of them has another inode or second of its last change.
        static int cases = 0;
        const QString config = m_dir.filePath(QStringLiteral("alsa-%1.conf").arg(++cases));
        writeFile(config, alsaConfig);
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config));
    }
    if (!opens) {
        // Said once, when the device is first wanted; the plays after it are silent without a word.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Pipwick: no sound: ")));
    }

    MixingSoundPlayer player;
    const int threadsAtRest = threadCount();
    player.preload({sound(QStringLiteral("Short.wav"))});
    player.play(sound(QStringLiteral("Short.wav")));
    player.play(sound(QStringLiteral("Missing.wav")));
    player.warmUp();
    if (opens) {
        QTRY_VERIFY_WITH_TIMEOUT(player.isDeviceOpen(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isSounding(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.deviceState(), SoundDevice::State::Closed,
                                  MixingSoundPlayer::CloseAfterSilenceMs + 5000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(player.deviceState(), SoundDevice::State::Failed, 10000);
        // The sound asked for meanwhile is given up, not kept waiting for a device.
        QTRY_VERIFY_WITH_TIMEOUT(!player.isSounding(), 5000);
        player.play(sound(QStringLiteral("Half.wav")));
    }
    // Nothing of SDL's audio is left running: no device, no subsystem, none of their threads.
    QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), Uint32(0));
    QCOMPARE(threadCount(), threadsAtRest);
}

void tst_SoundPlayer::keptSoundIsNotReadAgain()
{
    // A pointer moving over the letters plays the same few files again and again: each play looks at
    // its file, and reads it only when it has changed.
    MixingSoundPlayer player;
    const QString path = sound(QStringLiteral("Short.wav"));
    player.play(path);
    const qint64 first = readCallsOfThisThread();
    const qint64 nothingBetween = readCallsOfThisThread() - first;
    const qint64 before = readCallsOfThisThread();
    for (int i = 0; i < 50; ++i)
        player.play(path);
    const qint64 during = readCallsOfThisThread() - before;
    QVERIFY(first >= 0);
    QCOMPARE(during, nothingBetween);
    QVERIFY(player.isSounding());
}

void tst_SoundPlayer::brokenFileIsSilent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("missing file") << QStringLiteral("missing") << QByteArray();
    QTest::newRow("zero bytes") << QStringLiteral("file") << QByteArray();
    QByteArray noise(Rate, Qt::Uninitialized);
    QRandomGenerator generator(44100);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes") << QStringLiteral("file") << noise;
    QTest::newRow("RIFF and nothing else") << QStringLiteral("file") << QByteArray("RIFF");
    // The header promises two gigabytes of samples; none follow.
    QTest::newRow("header claims data it lacks")
        << QStringLiteral("file") << WavFiles::header(0x7FFFFF00u, 1, 0x7FFFFFF0u);
    QTest::newRow("header claims 65535 channels")
        << QStringLiteral("file") << (WavFiles::header(Rate, 65535) + QByteArray(Rate, '\x40'));
    // Opening a pipe for reading would wait for a writer for ever.
    QTest::newRow("a pipe named like a sound") << QStringLiteral("pipe") << QByteArray();
    QTest::newRow("a folder named like a sound") << QStringLiteral("folder") << QByteArray();
}

void tst_SoundPlayer::brokenFileIsSilent()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);

    const QString path = sound(QStringLiteral("Broken %1.wav").arg(QString::fromLatin1(QTest::currentDataTag())));
    if (kind == QLatin1String("file"))
        writeFile(path, bytes);
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));

    MixingSoundPlayer player;
    // A long sound sounds when the broken one is asked for: the broken one cuts it off, and nothing is
    // left sounding, so the device can go back to rest.
    player.play(sound(QStringLiteral("Long.wav")));
    QVERIFY(player.isSounding());
    player.play(path);
    QVERIFY(!player.isSounding());

    // The player is none the worse for it: the next sound plays.
    player.play(sound(QStringLiteral("Half.wav")));
    QVERIFY(player.isSounding());
}

void tst_SoundPlayer::serverComesAndGoes()
{
    // The test session's server, from the pid file it leaves in its runtime folder.
    QFile pidFile(qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/pid"));
    if (m_server.isEmpty() || !pidFile.open(QIODevice::ReadOnly)) {
        const char *why = "no sound server of the test session's own (scripts/virtual-session.sh)";
        if (qEnvironmentVariableIsSet("PIPWICK_REQUIRE_REAL"))
            QFAIL(why);
        QSKIP(why);
    }
    const auto serverPid = pid_t(pidFile.readAll().trimmed().toInt());
    QFile commandFile(QStringLiteral("/proc/%1/cmdline").arg(serverPid));
    QVERIFY(commandFile.open(QIODevice::ReadOnly));
    QStringList command;
    for (const QByteArray &argument : commandFile.readAll().split('\0'))
        if (!argument.isEmpty())
            command << QString::fromLocal8Bit(argument);
    QVERIFY(!command.isEmpty());

    const QByteArray sdlDriver = qgetenv("SDL_AUDIODRIVER");
    const QByteArray alsaPath = qgetenv("ALSA_CONFIG_PATH");
    qputenv("PULSE_SERVER", m_server);
    qunsetenv("SDL_AUDIODRIVER");
    // While the server is away, SDL falls back on ALSA: one without any device, whatever the machine has.
    const QString noCard = m_dir.filePath(QStringLiteral("alsa-no-card.conf"));
    writeFile(noCard, "\n");
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(noCard));
    QProcess replacement;
    const auto restore = qScopeGuard([&] {
        qputenv("PULSE_SERVER", "unix:/nonexistent/pipwick/native");
        qputenv("SDL_AUDIODRIVER", sdlDriver);
        alsaPath.isNull() ? qunsetenv("ALSA_CONFIG_PATH") : qputenv("ALSA_CONFIG_PATH", alsaPath);
        replacement.terminate();
        replacement.waitForFinished(5000);
    });

    MixingSoundPlayer player;
    player.warmUp();
    QTRY_VERIFY_WITH_TIMEOUT(player.isDeviceOpen(), 10000);
    player.play(sound(QStringLiteral("Long.wav")));
    QVERIFY(player.isSounding());

    // The server ends under the open device, as a desktop's does in a crash or an update.
    QCOMPARE(::kill(serverPid, SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(serverPid, 0) != 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isDeviceOpen(), 5000);
    // Sounds asked for meanwhile are silence: the device cannot open.
    player.play(sound(QStringLiteral("Short.wav")));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isSounding(), 5000);
    QVERIFY(!player.isDeviceOpen());

    // A new server in its place: the next time the device is wanted, it opens on it, and plays to the
    // end of a sound.
    replacement.setProgram(command.takeFirst());
    replacement.setArguments(command);
    replacement.start();
    QVERIFY(replacement.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromLocal8Bit(m_server.mid(5))), 10000);
    QTRY_VERIFY_WITH_TIMEOUT((player.warmUp(), player.isDeviceOpen()), 15000);
    player.play(sound(QStringLiteral("Half.wav")));
    QVERIFY(player.isSounding());
    QTRY_VERIFY_WITH_TIMEOUT(!player.isSounding(), 5000);
    QVERIFY(player.isDeviceOpen());
}

QTEST_GUILESS_MAIN(tst_SoundPlayer)
#include "tst_soundplayer.moc"
