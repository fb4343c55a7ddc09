// SPDX-License-Identifier: GPL-3.0-or-later
// The real sound path: MixingSoundPlayer plays into a PulseAudio null sink, and the test records the
// sink's monitor to hear what came out. The tones are written by the test, so nothing here depends on
// the game's own sound files.

#include "MixingSoundPlayer.h"
#include "WavFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <SDL.h>

#include <cmath>
#include <csignal>
#include <memory>
#include <optional>

namespace {

using WavFiles::Rate;
using WavFiles::ToneAmplitude;
// The recording is judged in windows of 10 ms.
constexpr int Window = Rate / 100;
// Louder than this anywhere in a window, and the window is not silent.
constexpr int LoudLevel = 1500;

bool realSoundRequired()
{
    return qEnvironmentVariableIsSet("PIPWICK_REQUIRE_REAL");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Records the monitor of a sink, as 16-bit mono samples at the output rate, for as long as it lives.
class MonitorRecorder
{
public:
    bool start(const QString &sink, QString &why)
    {
        m_parec.setProgram(QStringLiteral("parec"));
        m_parec.setArguments({QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                              QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                              QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        m_parec.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] { drain(); });
        m_parec.start();
        if (!m_parec.waitForStarted(5000)) {
            why = QStringLiteral("parec did not start: ") + m_parec.errorString();
            return false;
        }
        // The monitor runs all the time, silent or not: wait for its first samples.
        QElapsedTimer waited;
        waited.start();
        while (position() < Window && waited.elapsed() < 5000 && m_parec.state() == QProcess::Running)
            QTest::qWait(20);
        if (position() < Window) {
            why = QStringLiteral("parec records nothing from %1.monitor: %2")
                      .arg(sink, QString::fromLocal8Bit(m_parec.readAllStandardError()));
            return false;
        }
        return true;
    }

    ~MonitorRecorder()
    {
        m_parec.kill();
        m_parec.waitForFinished(2000);
    }

    void drain() { m_bytes += m_parec.readAllStandardOutput(); }

    // Why nothing more will be recorded, or nothing while the recording goes on: a recording that
    // stands still because the sound server went away says so in the failure.
    QString stopped()
    {
        if (m_parec.state() == QProcess::Running)
            return {};
        return QStringLiteral("; the recording stopped, parec: %1")
            .arg(QString::fromLocal8Bit(m_parec.readAllStandardError()).trimmed());
    }

    // Samples recorded so far.
    qsizetype position()
    {
        drain();
        return m_bytes.size() / 2;
    }

    qint16 at(qsizetype i) const
    {
        return qint16(quint16(quint8(m_bytes[2 * i])) | quint16(quint8(m_bytes[2 * i + 1])) << 8);
    }

private:
    QProcess m_parec;
    QByteArray m_bytes;
};

enum class Pitch { Silent, Low, Middle, High, Dropout };

// A player that falls behind leaves the sound server short of samples: the recording then has a
// stretch of digital silence cut into the middle of a sound, with the sound stopping and going on again
// abruptly. Nothing the player plays on purpose starts or stops like that (the tones fade in and out,
// and a cut fades), so such an edge marks a dropout, and any dropout fails.
constexpr int DropoutRun = 16;
constexpr int AbruptLevel = 300;

bool abruptStartAt(MonitorRecorder &recorder, qsizetype i)
{
    if (i < DropoutRun || i + 1 >= recorder.position() || recorder.at(i) == 0)
        return false;
    for (qsizetype j = i - DropoutRun; j < i; ++j)
        if (recorder.at(j) != 0)
            return false;
    return std::max(std::abs(int(recorder.at(i))), std::abs(int(recorder.at(i + 1)))) >= AbruptLevel;
}

bool abruptStopAt(MonitorRecorder &recorder, qsizetype i)
{
    if (i < 2 || i + DropoutRun > recorder.position() || recorder.at(i - 1) == 0)
        return false;
    for (qsizetype j = i; j < i + DropoutRun; ++j)
        if (recorder.at(j) != 0)
            return false;
    return std::max(std::abs(int(recorder.at(i - 1))), std::abs(int(recorder.at(i - 2)))) >= AbruptLevel;
}

// What was heard from a mark on, window by window: the 440 Hz, 880 Hz and 1760 Hz tones are told
// apart by how often the signal crosses zero.
struct Heard
{
    QList<Pitch> windows;
    // Why the recording ended early, if it did.
    QString stopped;

    static Heard from(MonitorRecorder &recorder, qsizetype mark)
    {
        Heard heard;
        const qsizetype end = recorder.position();
        for (qsizetype start = mark; start + Window <= end; start += Window) {
            // Crossings are counted only over the window's sounding part, so that a window in which a
            // tone starts or ends is still judged by that tone's pitch.
            int peak = 0;
            qsizetype first = -1;
            qsizetype last = -1;
            bool dropout = false;
            for (qsizetype i = start; i < start + Window; ++i) {
                const int level = std::abs(int(recorder.at(i)));
                peak = std::max(peak, level);
                if (level >= LoudLevel / 3) {
                    if (first < 0)
                        first = i;
                    last = i;
                }
                if (i > 0 && (recorder.at(i) == 0) != (recorder.at(i - 1) == 0))
                    dropout = dropout || abruptStartAt(recorder, i) || abruptStopAt(recorder, i);
            }
            int crossings = 0;
            for (qsizetype i = first + 1; first >= 0 && i <= last; ++i)
                if ((recorder.at(i) < 0) != (recorder.at(i - 1) < 0))
                    ++crossings;
            const double perWindow = first >= 0 ? double(crossings) * Window / double(last - first + 1) : 0.0;
            // 440 Hz crosses about 9 times in 10 ms, 880 Hz about 18 times, 1760 Hz about 35 times.
            const Pitch pitch = dropout ? Pitch::Dropout
                : peak < LoudLevel      ? Pitch::Silent
                : perWindow < 13        ? Pitch::Low
                : perWindow < 27        ? Pitch::Middle
                                        : Pitch::High;
            heard.windows.append(pitch);
        }
        return heard;
    }

    // Seconds of a pitch, from window `from` on.
    double seconds(Pitch pitch, qsizetype from = 0) const
    {
        return double(std::count(windows.cbegin() + std::min(from, windows.size()), windows.cend(), pitch)) / 100.0;
    }
    double loudSeconds(qsizetype from = 0) const
    {
        return seconds(Pitch::Low, from) + seconds(Pitch::Middle, from) + seconds(Pitch::High, from)
            + seconds(Pitch::Dropout, from);
    }
    qsizetype first(Pitch pitch) const { return windows.indexOf(pitch); }
    qsizetype lastLoud() const
    {
        for (qsizetype i = windows.size() - 1; i >= 0; --i)
            if (windows[i] != Pitch::Silent)
                return i;
        return -1;
    }
    // True once something was heard and then at least `quiet` seconds of silence followed it.
    bool endedWithQuiet(double quiet) const
    {
        const qsizetype last = lastLoud();
        return last >= 0 && windows.size() - 1 - last >= qsizetype(quiet * 100);
    }
    // For failure messages: the amounts, then the windows run by run ("12 . 50 L 1 H 2 D": 12
    // silent windows, 50 low, one high, two with a dropout).
    QString describe() const
    {
        QString runs;
        for (qsizetype i = 0; i < windows.size();) {
            qsizetype j = i;
            while (j < windows.size() && windows[j] == windows[i])
                ++j;
            runs += QStringLiteral(" %1 %2").arg(j - i).arg(QLatin1Char(".LMHD"[int(windows[i])]));
            i = j;
        }
        return QStringLiteral("%1 s low, %2 s middle, %3 s high, %4 s with dropouts in %5 s recorded:%6%7")
            .arg(seconds(Pitch::Low))
            .arg(seconds(Pitch::Middle))
            .arg(seconds(Pitch::High))
            .arg(seconds(Pitch::Dropout))
            .arg(double(windows.size()) / 100.0)
            .arg(runs, stopped);
    }
};

} // namespace

// Stops the test's sound server as a hung sound daemon would stand still, and lets it go on again
// however the test ends.
class StoppedServer
{
public:
    explicit StoppedServer(pid_t pid) : m_pid(pid) { ::kill(m_pid, SIGSTOP); }
    ~StoppedServer() { resume(); }
    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid;
};

class tst_SdlSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsWholeSound_data();
    void playsWholeSound();
    void newSoundCutsOffTheOld_data();
    void newSoundCutsOffTheOld();
    void cutFadesOut();
    void fileIsTakenAsItIsNow_data();
    void fileIsTakenAsItIsNow();
    void soundsEndInSilence();
    void deviceOpensAheadAndClosesAfterASilence();
    void hungServerCostsOnlySound();
    void cleanupTestCase();

private:
    bool realSound();
    QString sound(const QString &name) const { return m_dir.filePath(name); }
    // Waits until the recording from `mark` on satisfies `done`, for at most `timeoutMs`.
    bool recordUntil(qsizetype mark, const std::function<bool(const Heard &)> &done, int timeoutMs, Heard &heard);
    bool recordFor(double seconds);
    void hearHalfWhole();

    QTemporaryDir m_dir;
    std::optional<bool> m_real;
    QString m_why;
    std::unique_ptr<MonitorRecorder> m_recorder;
    std::unique_ptr<MixingSoundPlayer> m_player;
};

// Skips a test without a sound server to record from, or fails it where one is required.
#define REQUIRE_REAL_SOUND()                                                                                           \
    do {                                                                                                               \
        if (!realSound()) {                                                                                            \
            if (realSoundRequired())                                                                                   \
                QFAIL(qPrintable(m_why));                                                                              \
            QSKIP(qPrintable(m_why));                                                                                  \
        }                                                                                                              \
    } while (false)

// Plays the half second of 440 Hz and checks that all of it is heard.
#define HEAR_HALF_WHOLE()                                                                                              \
    do {                                                                                                               \
        hearHalfWhole();                                                                                               \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

void tst_SdlSound::hearHalfWhole()
{
    const qsizetype mark = m_recorder->position();
    m_player->play(sound(QStringLiteral("Half.wav")));
    Heard heard;
    QVERIFY2(recordUntil(
                 mark, [](const Heard &h) { return h.endedWithQuiet(0.2); }, 10000, heard),
             qPrintable(heard.describe()));
    QVERIFY2(heard.seconds(Pitch::Low) >= 0.45 && heard.seconds(Pitch::Dropout) == 0, qPrintable(heard.describe()));
}

void tst_SdlSound::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFile(sound(QStringLiteral("Low.wav")), WavFiles::tone(440, 4.0));
    writeFile(sound(QStringLiteral("Middle.wav")), WavFiles::tone(880, 4.0));
    writeFile(sound(QStringLiteral("Short.wav")), WavFiles::tone(1760, 0.3));
    writeFile(sound(QStringLiteral("Half.wav")), WavFiles::tone(440, 0.5));
    writeFile(sound(QStringLiteral("HalfStereo.wav")), WavFiles::toneIn(440, 0.5, Rate, 2, 16));
    writeFile(sound(QStringLiteral("Half22k.wav")), WavFiles::toneIn(440, 0.5, 22050, 1, 16));
    writeFile(sound(QStringLiteral("Half8bit48k.wav")), WavFiles::toneIn(440, 0.5, 48000, 1, 8));
    writeFile(sound(QStringLiteral("Quiet.wav")), WavFiles::header(Rate * 2) + QByteArray(Rate * 2, '\0'));
}

bool tst_SdlSound::realSound()
{
    if (m_real)
        return *m_real;
    m_real = false;

    const QString sink = qEnvironmentVariable("PIPWICK_TEST_SINK");
    if (sink.isEmpty()) {
        m_why = QStringLiteral("PIPWICK_TEST_SINK names no null sink to record from");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        m_why = QStringLiteral("parec (pulseaudio-utils) is not installed");
        return false;
    }
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0) {
        m_why = QStringLiteral("no PulseAudio server answers");
        return false;
    }
    // Play into the sink that is recorded, whatever the server's default.
    qputenv("PULSE_SINK", sink.toLocal8Bit());

    m_recorder = std::make_unique<MonitorRecorder>();
    if (!m_recorder->start(sink, m_why))
        return false;
    m_player = std::make_unique<MixingSoundPlayer>();
    m_player->preload({sound(QStringLiteral("Half.wav"))});
    m_player->warmUp();
    if (!QTest::qWaitFor([this] { return m_player->isDeviceOpen(); }, 10000)) {
        m_why = QStringLiteral("the sound server answers, but MixingSoundPlayer opened no device");
        return false;
    }
    // A freshly opened stream can take a moment to start flowing: wait until a sound is heard.
    const qsizetype mark = m_recorder->position();
    m_player->play(sound(QStringLiteral("Half.wav")));
    Heard heard;
    if (!recordUntil(
            mark, [](const Heard &h) { return h.endedWithQuiet(0.2); }, 10000, heard)) {
        m_why = QStringLiteral("the first sound never reached the sink: ") + heard.describe();
        return false;
    }
    m_real = true;
    return true;
}

bool tst_SdlSound::recordUntil(qsizetype mark, const std::function<bool(const Heard &)> &done, int timeoutMs,
                               Heard &heard)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        heard = Heard::from(*m_recorder, mark);
        if (done(heard))
            return true;
        if (waited.elapsed() > timeoutMs) {
            heard.stopped = m_recorder->stopped();
            return false;
        }
        QTest::qWait(20);
    }
}

bool tst_SdlSound::recordFor(double seconds)
{
    const qsizetype until = m_recorder->position() + qsizetype(seconds * Rate);
    QElapsedTimer waited;
    waited.start();
    while (m_recorder->position() < until) {
        if (double(waited.elapsed()) > 1000 * seconds + 5000) {
            qWarning("%lld of %lld samples recorded%s",
                     qlonglong(m_recorder->position() - until + qsizetype(seconds * Rate)), qlonglong(seconds * Rate),
                     qPrintable(m_recorder->stopped()));
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

void tst_SdlSound::playsWholeSound_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("16-bit mono 44.1 kHz, as the game's own") << QStringLiteral("Half.wav");
    // Sounds replaced by hand come in any format; the player converts them when it decodes them.
    QTest::newRow("16-bit stereo 44.1 kHz") << QStringLiteral("HalfStereo.wav");
    QTest::newRow("16-bit mono 22.05 kHz") << QStringLiteral("Half22k.wav");
    QTest::newRow("8-bit mono 48 kHz") << QStringLiteral("Half8bit48k.wav");
}

void tst_SdlSound::playsWholeSound()
{
    QFETCH(QString, file);
    REQUIRE_REAL_SOUND();
    QVERIFY(recordFor(0.2));
    const qsizetype mark = m_recorder->position();
    m_player->play(sound(file));
    Heard heard;
    QVERIFY2(recordUntil(
                 mark, [](const Heard &h) { return h.endedWithQuiet(0.3); }, 10000, heard),
             qPrintable(heard.describe()));
    // All of the half second of 440 Hz, unbroken, and nothing else.
    QVERIFY2(heard.seconds(Pitch::Low) >= 0.45 && heard.seconds(Pitch::Low) <= 0.56, qPrintable(heard.describe()));
    QVERIFY2(heard.seconds(Pitch::Dropout) == 0, qPrintable(heard.describe()));
    QVERIFY2(heard.seconds(Pitch::Middle) + heard.seconds(Pitch::High) <= 0.01, qPrintable(heard.describe()));
    qInfo("first sound in the recording %lld ms after the call (recording delay included)",
          qlonglong(heard.first(Pitch::Low) * 10));
}

void tst_SdlSound::newSoundCutsOffTheOld_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("waitUntilHeard");

    // A cheer is still playing when the pointer reaches a letter.
    QTest::newRow("while the first plays") << QStringList{QStringLiteral("Low.wav")} << true;
    // Letters passed over quickly: only the last is heard to its end.
    QTest::newRow("three in quick succession")
        << QStringList{QStringLiteral("Low.wav"), QStringLiteral("Middle.wav")} << false;
}

void tst_SdlSound::newSoundCutsOffTheOld()
{
    QFETCH(QStringList, before);
    QFETCH(bool, waitUntilHeard);
    REQUIRE_REAL_SOUND();
    QVERIFY(recordFor(0.2));

    const qsizetype mark = m_recorder->position();
    // How long the sounds before the short one were the newest: a busy machine may hold the test up
    // between its calls, and a sound plays for as long as it is the last one asked for.
    QElapsedTimer newest;
    newest.start();
    for (const QString &name : std::as_const(before))
        m_player->play(sound(name));
    Heard heard;
    if (waitUntilHeard)
        QVERIFY2(recordUntil(
                     mark, [](const Heard &h) { return h.seconds(Pitch::Low) >= 0.3; }, 10000, heard),
                 qPrintable(heard.describe()));
    m_player->play(sound(QStringLiteral("Short.wav")));
    const double beforeWereNewest = double(newest.nsecsElapsed()) / 1e9;
    // The long tones would go on for seconds; wait for the short one and a good second after it.
    QVERIFY2(recordUntil(
                 mark, [](const Heard &h) { return h.seconds(Pitch::High) >= 0.25; }, 10000, heard),
             qPrintable(heard.describe()));
    QVERIFY(recordFor(1.5));
    heard = Heard::from(*m_recorder, mark);

    const qsizetype cut = heard.first(Pitch::High);
    // The short tone whole, and after it started nothing of the others beyond the window or two in
    // which their fade overlaps its start.
    const double high = heard.seconds(Pitch::High);
    QVERIFY2(high >= 0.27 && high <= 0.36, qPrintable(heard.describe()));
    // The new sound is written where the sound server will read, which the player reckons from the
    // server's last account: where the server is a little further on, what fades out may stop short
    // of its fade, in the window just before the new sound. The new sound itself starts whole, with its
    // fade-in, and nothing else breaks off.
    QVERIFY2(cut > 0, qPrintable(heard.describe()));
    QVERIFY2(heard.seconds(Pitch::Dropout) - (heard.windows[cut - 1] == Pitch::Dropout ? 0.01 : 0.0) < 0.005,
             qPrintable(heard.describe()));
    for (qsizetype i = mark + (cut - 1) * Window; i < mark + (cut + 1) * Window; ++i)
        QVERIFY2(!abruptStartAt(*m_recorder, i),
                 qPrintable(QStringLiteral("the new sound's start was lost: %1").arg(heard.describe())));
    QVERIFY2(heard.seconds(Pitch::Low, cut) + heard.seconds(Pitch::Middle, cut) <= 0.03, qPrintable(heard.describe()));
    QVERIFY2(heard.endedWithQuiet(1.0), qPrintable(heard.describe()));
    if (waitUntilHeard)
        QVERIFY2(heard.seconds(Pitch::Low) < 2.0, qPrintable(heard.describe()));
    else
        QVERIFY2(heard.seconds(Pitch::Low) + heard.seconds(Pitch::Middle) <= beforeWereNewest + 0.05,
                 qPrintable(QStringLiteral("%1 (the earlier sounds were the newest for %2 s)")
                                .arg(heard.describe())
                                .arg(beforeWereNewest)));
}

void tst_SdlSound::cutFadesOut()
{
    REQUIRE_REAL_SOUND();
    QVERIFY(recordFor(0.2));
    const qsizetype mark = m_recorder->position();
    m_player->play(sound(QStringLiteral("Low.wav")));
    Heard heard;
    QVERIFY2(recordUntil(
                 mark, [](const Heard &h) { return h.seconds(Pitch::Low) >= 0.3; }, 10000, heard),
             qPrintable(heard.describe()));
    // A sound of pure silence cuts the tone off, so the cut itself is all there is to hear.
    m_player->play(sound(QStringLiteral("Quiet.wav")));
    QVERIFY2(recordUntil(
                 mark, [](const Heard &h) { return h.endedWithQuiet(0.5); }, 10000, heard),
             qPrintable(heard.describe()));
    QVERIFY2(heard.seconds(Pitch::Low) < 2.0 && heard.seconds(Pitch::Dropout) == 0, qPrintable(heard.describe()));

    // The tone's last sample before the silence for good.
    qsizetype end = mark + (heard.lastLoud() + 1) * Window;
    while (end > mark && m_recorder->at(end - 1) == 0)
        --end;
    // A sine never rests on zero for long: a run of zeros just before the end is a dropout.
    int zeros = 0;
    for (qsizetype i = end - 2 * Window; i < end; ++i) {
        zeros = m_recorder->at(i) == 0 ? zeros + 1 : 0;
        QVERIFY2(zeros < DropoutRun, "a dropout at the cut");
    }

    // Stopped dead, any millisecond of a 440 Hz tone holds a sample of nearly its full amplitude;
    // faded out over a few milliseconds, the last one is quiet.
    int lastMillisecond = 0;
    for (qsizetype i = end - Rate / 1000; i < end; ++i)
        lastMillisecond = std::max(lastMillisecond, std::abs(int(m_recorder->at(i))));
    qsizetype fadeStart = end;
    while (fadeStart > mark && std::abs(m_recorder->at(fadeStart - 1)) < ToneAmplitude * 9 / 10)
        --fadeStart;
    qInfo("the cut tone falls from 90%% of its amplitude to silence over %.1f ms; its last millisecond "
          "peaks at %d of %d",
          double(end - fadeStart) * 1000.0 / Rate, lastMillisecond, ToneAmplitude);
    QVERIFY2(lastMillisecond <= ToneAmplitude / 4,
             qPrintable(QStringLiteral("the cut clicks: the tone still reaches %1 of %2 in its last millisecond")
                            .arg(lastMillisecond)
                            .arg(ToneAmplitude)));
}

void tst_SdlSound::fileIsTakenAsItIsNow_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<Pitch>("heardBefore");
    QTest::addColumn<Pitch>("heardAfter");

    // The same length, so the same size: only the time of the change and the content differ.
    const QByteArray low = WavFiles::tone(440, 0.4);
    const QByteArray middle = WavFiles::tone(880, 0.4);
    QTest::newRow("missing, then put back") << QByteArray() << low << Pitch::Silent << Pitch::Low;
    QTest::newRow("unplayable, then mended") << QByteArray(4096, '\x5A') << low << Pitch::Silent << Pitch::Low;
    QTest::newRow("replaced by another sound") << middle << low << Pitch::Middle << Pitch::Low;
    QTest::newRow("removed") << middle << QByteArray() << Pitch::Middle << Pitch::Silent;
}

void tst_SdlSound::fileIsTakenAsItIsNow()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(Pitch, heardBefore);
    QFETCH(Pitch, heardAfter);
    REQUIRE_REAL_SOUND();

    const QString path = sound(QStringLiteral("Changing %1.wav").arg(QString::fromLatin1(QTest::currentDataTag())));
    // Judged by what the recording holds, however late it comes in: a sound up to the silence after
    // it; silence up to a short high tone asked for a moment later, which would cut off whatever the
    // file had started.
    const auto hear = [&](Pitch expected) {
        QVERIFY(recordFor(0.2));
        const qsizetype mark = m_recorder->position();
        m_player->play(path);
        Heard heard;
        if (expected == Pitch::Silent) {
            QTest::qWait(300);
            m_player->play(sound(QStringLiteral("Short.wav")));
            QVERIFY2(recordUntil(
                         mark, [](const Heard &h) { return h.seconds(Pitch::High) >= 0.25 && h.endedWithQuiet(0.2); },
                         10000, heard),
                     qPrintable(heard.describe()));
            // Nothing but the high tone. A window in which it fades in or out may hold too little of it
            // to be told by its pitch.
            for (qsizetype i = 0; i < heard.windows.size(); ++i) {
                const auto high = [&](qsizetype j) {
                    return j >= 0 && j < heard.windows.size() && heard.windows[j] == Pitch::High;
                };
                QVERIFY2(heard.windows[i] == Pitch::Silent || high(i) || high(i - 1) || high(i + 1),
                         qPrintable(heard.describe()));
            }
        } else {
            QVERIFY2(recordUntil(
                         mark, [](const Heard &h) { return h.endedWithQuiet(0.2); }, 10000, heard),
                     qPrintable(heard.describe()));
            QVERIFY2(heard.seconds(expected) >= 0.35 && heard.seconds(Pitch::Dropout) == 0,
                     qPrintable(heard.describe()));
        }
    };
    const auto place = [&](const QByteArray &bytes) {
        if (bytes.isNull())
            QFile::remove(path);
        else
            writeFile(path, bytes);
    };

    place(before);
    hear(heardBefore);
    if (QTest::currentTestFailed())
        return;
    place(after);
    hear(heardAfter);
}

void tst_SdlSound::soundsEndInSilence()
{
    REQUIRE_REAL_SOUND();
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->isSounding(), 5000);

    for (int round = 0; round < 2; ++round) {
        const qsizetype mark = m_recorder->position();
        m_player->play(sound(QStringLiteral("Half.wav")));
        QVERIFY(m_player->isSounding());
        Heard heard;
        QVERIFY2(recordUntil(
                     mark, [](const Heard &h) { return h.endedWithQuiet(0.2); }, 10000, heard),
                 qPrintable(heard.describe()));
        QVERIFY2(heard.seconds(Pitch::Low) >= 0.45 && heard.seconds(Pitch::Dropout) == 0, qPrintable(heard.describe()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isSounding(), 5000);
    }

    // Also once a sound was cut off by another: both voices have gone quiet.
    m_player->play(sound(QStringLiteral("Low.wav")));
    m_player->play(sound(QStringLiteral("Half.wav")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->isSounding(), 5000);
}

void tst_SdlSound::deviceOpensAheadAndClosesAfterASilence()
{
    REQUIRE_REAL_SOUND();
    // An open device costs CPU even while it plays silence: a few seconds into a silence it is closed,
    // and SDL's audio subsystem with it.
    QTRY_COMPARE_WITH_TIMEOUT(m_player->deviceState(), SoundDevice::State::Closed,
                              MixingSoundPlayer::CloseAfterSilenceMs + 5000);
    QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), Uint32(0));

    // Warmed up, as by the pointer moving over a play screen, it opens before any sound is asked for,
    // and stays open while the warming goes on.
    m_player->warmUp();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->isDeviceOpen(), 5000);
    for (int i = 0; i < 4; ++i) {
        // Watched for half the time of silence that closes it: it must not close meanwhile.
        QVERIFY(
            !QTest::qWaitFor([this] { return !m_player->isDeviceOpen(); }, MixingSoundPlayer::CloseAfterSilenceMs / 2));
        m_player->warmUp();
    }
    HEAR_HALF_WHOLE();
    QTRY_COMPARE_WITH_TIMEOUT(m_player->deviceState(), SoundDevice::State::Closed,
                              MixingSoundPlayer::CloseAfterSilenceMs + 5000);

    // Closed, the next sound opens it again and is heard whole.
    HEAR_HALF_WHOLE();
}

void tst_SdlSound::hungServerCostsOnlySound()
{
    REQUIRE_REAL_SOUND();
    const QByteArray runtime = qgetenv("PULSE_RUNTIME_PATH");
    QFile pidFile(QFile::decodeName(runtime) + QStringLiteral("/pid"));
    if (runtime.isEmpty() || !pidFile.open(QIODevice::ReadOnly)) {
        const char *why = "the test's sound server left no pid file in PULSE_RUNTIME_PATH";
        if (realSoundRequired())
            QFAIL(why);
        QSKIP(why);
    }
    const auto serverPid = pid_t(pidFile.readAll().trimmed().toInt());
    QVERIFY(serverPid > 0);

    // The server hangs while the device is open and nothing plays.
    m_player->warmUp();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->isDeviceOpen(), 5000);
    StoppedServer stopped(serverPid);
    // Every call returns while the server stands still: a letter, and the device closing a few
    // seconds into the silence, then a cheer and the pointer moving on.
    m_player->play(sound(QStringLiteral("Low.wav")));
    // The letter never starts; the silence that closes the device is counted from where it would
    // have ended.
    QTRY_COMPARE_WITH_TIMEOUT(m_player->deviceState(), SoundDevice::State::Closed,
                              4000 + MixingSoundPlayer::CloseAfterSilenceMs + 5000);
    m_player->play(sound(QStringLiteral("Middle.wav")));
    m_player->warmUp();
    QVERIFY(m_player->isSounding());
    // Asked for too long ago to be wanted still.
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->isSounding(), 5000);

    // Back again, the server plays nothing of what was asked while it hung...
    stopped.resume();
    QVERIFY(recordFor(0.3));
    const qsizetype mark = m_recorder->position();
    QVERIFY(recordFor(1.5));
    Heard heard = Heard::from(*m_recorder, mark);
    QVERIFY2(heard.seconds(Pitch::Low) + heard.seconds(Pitch::Middle) <= 0.05, qPrintable(heard.describe()));

    // ...and the next sound is heard.
    HEAR_HALF_WHOLE();
}

void tst_SdlSound::cleanupTestCase()
{
    m_player.reset();
    m_recorder.reset();
}

QTEST_MAIN(tst_SdlSound)
#include "tst_sdlsound.moc"
