// SPDX-License-Identifier: GPL-3.0-or-later
// Hover-to-sound on the real one-player screen with the real sound player: from a pointer move reaching
// a letter label to the first sound at the sound server's null-sink monitor, with the device warm and
// for the first letter after a pause long enough for it to close; how long the move's handler takes;
// and the longest time the user-interface thread spends in any call of the sound player, with the
// sound server running and while it is stopped (SIGSTOP, as a hung sound daemon stands still). The
// pointer goes to each letter as a hand moves it: across the background for a tenth of a second,
// then onto the letter. Prints one JSON line.
//   hover_bench <folder holding Sounds> <sink name> [warm trials] [trials after a pause]

#include "Beeper.h"
#include "BundledFonts.h"
#include "FormRegistry.h"
#include "GameFiles.h"
#include "LetterLabel.h"
#include "MessageBoxService.h"
#include "MixingSoundPlayer.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "QtFontChooser.h"
#include "RandomSource.h"
#include "Services.h"
#include "frmMain.h"
#include "modFunctions.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

class FixedFolder : public ProgramFolder
{
public:
    explicit FixedFolder(QString folder) : m_folder(std::move(folder)) {}
    QString path() const override { return m_folder; }

private:
    QString m_folder;
};

long long nanoseconds(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// The longest time spent in a call, over a stretch of the run.
struct Longest
{
    long long ns = 0;
    void note(Clock::time_point start) { ns = std::max(ns, nanoseconds(Clock::now() - start)); }
};

// Every call of the screens into the sound player, timed.
class TimedPlayer : public SoundPlayer
{
public:
    TimedPlayer(SoundPlayer &player, Longest &longest) : m_player(player), m_longest(longest) {}
    void play(const QString &fullPath) override
    {
        const Clock::time_point start = Clock::now();
        m_player.play(fullPath);
        m_longest.note(start);
    }
    void warmUp() override
    {
        const Clock::time_point start = Clock::now();
        m_player.warmUp();
        m_longest.note(start);
    }

private:
    SoundPlayer &m_player;
    Longest &m_longest;
};

// Times every pointer move that reaches a letter label, and its handler; and every event the sound
// player itself handles (its timer, and the notices from the audio thread).
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const Clock::time_point start = Clock::now();
        if (player && (receiver == player || receiver->parent() == player)) {
            const bool result = QApplication::notify(receiver, event);
            soundCalls->note(start);
            return result;
        }
        if (event->type() != QEvent::MouseMove || !qobject_cast<LetterLabel *>(receiver))
            return QApplication::notify(receiver, event);
        const bool result = QApplication::notify(receiver, event);
        const Clock::time_point end = Clock::now();
        if (!moveReached)
            moveReached = start;
        handlerNs.push_back(nanoseconds(end - start));
        return result;
    }

    QObject *player = nullptr;
    Longest *soundCalls = nullptr;
    std::optional<Clock::time_point> moveReached;
    std::vector<long long> handlerNs;
};

// Reads the sink's monitor on a thread of its own and notes when each block arrives and how loud it is.
class Monitor
{
public:
    explicit Monitor(const char *sink)
    {
        const std::string command = std::string("parec -d ") + sink
            + ".monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=2";
        m_pipe = popen(command.c_str(), "r");
        if (!m_pipe)
            std::exit(2);
        m_thread = std::thread([this] { run(); });
    }
    ~Monitor()
    {
        m_stop = true;
        pclose(m_pipe);
        m_thread.join();
    }

    // The arrival time of the first loud block after t, if any.
    std::optional<Clock::time_point> firstSoundAfter(Clock::time_point t)
    {
        std::lock_guard lock(m_mutex);
        for (const auto &arrival : m_loud)
            if (arrival >= t)
                return arrival;
        return std::nullopt;
    }

private:
    void run()
    {
        short block[64];
        while (!m_stop) {
            const size_t n = fread(block, sizeof(short), 64, m_pipe);
            if (n == 0)
                break;
            const Clock::time_point now = Clock::now();
            int peak = 0;
            for (size_t i = 0; i < n; ++i)
                peak = std::max(peak, std::abs(int(block[i])));
            if (peak > 600) {
                std::lock_guard lock(m_mutex);
                m_loud.push_back(now);
            }
        }
    }

    FILE *m_pipe = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_loud;
};

void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Where the pointer rests between trials: bare background, which arms the speaking.
constexpr QPoint RestAt(8, 200);
constexpr int GlideMs = 100;
constexpr int GlideStepMs = 8;

// The pointer from its resting place onto the middle of `letter`, a step every 8 ms for a tenth of a
// second over the background (a step that would land on a control is left out: it would neither arm
// nor warm), then onto the letter.
void glide(QWidget *window, QWidget *letter)
{
    const QPoint target = letter->mapTo(window, letter->rect().center());
    const int steps = GlideMs / GlideStepMs;
    for (int i = 0; i < steps; ++i) {
        const QPoint at = RestAt + (target - RestAt) * i / steps;
        if (!window->childAt(at))
            QCursor::setPos(window->mapToGlobal(at));
        pump(GlideStepMs);
    }
    QCursor::setPos(window->mapToGlobal(target));
}

struct Trials
{
    std::vector<double> latencyMs;
    int missed = 0;
};

// Trials of pointing at letters in turn, each after resting `restMs` on the background.
void pointAtLetters(TimingApplication &app, frmMain &screen, Monitor &monitor, int trials, int restMs, Trials &out)
{
    QWidget *window = screen.window();
    for (int i = 0; i < trials; ++i) {
        QCursor::setPos(window->mapToGlobal(RestAt));
        pump(restMs);
        QWidget *letter =
            i % 5 == 4 ? static_cast<QWidget *>(screen.questionLabel()) : screen.lblAnswer[std::size_t(i % 5)];
        app.moveReached.reset();
        glide(window, letter);
        pump(1200);
        const auto sound = app.moveReached ? monitor.firstSoundAfter(*app.moveReached) : std::nullopt;
        if (!sound) {
            ++out.missed;
            continue;
        }
        out.latencyMs.push_back(std::chrono::duration<double, std::milli>(*sound - *app.moveReached).count());
        pump(400);
    }
}

// The test session's PulseAudio server, from the pid file it leaves in its runtime folder.
pid_t soundServer()
{
    QFile file(qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/pid"));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

void printList(const char *name, const std::vector<double> &values)
{
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < values.size(); ++i)
        std::printf("%s%.2f", i ? ", " : "", values[i]);
    std::printf("], ");
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: hover_bench <folder holding Sounds> <sink> [warm trials] [trials after a pause]\n");
        return 2;
    }
    TimingApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    registerBundledFonts();
    const int warmTrials = argc > 3 ? std::atoi(argv[3]) : 30;
    const int pausedTrials = argc > 4 ? std::atoi(argv[4]) : 10;

    ClockRandomSource random;
    modFunctions functions(random);
    FixedFolder folder(QString::fromLocal8Bit(argv[1]));
    MixingSoundPlayer player;
    Longest soundCalls;
    TimedPlayer timedPlayer(player, soundCalls);
    app.player = &player;
    app.soundCalls = &soundCalls;
    SystemBeeper beeper;
    Playback playback(timedPlayer, folder, functions);
    QtMessageBoxService messages;
    QtFontChooser fontChooser;
    FormRegistry forms;
    Services services;
    services.messages = &messages;
    services.functions = &functions;
    services.playback = &playback;
    services.beeper = &beeper;
    services.folder = &folder;
    services.forms = &forms;
    services.fontChooser = &fontChooser;

    functions.LoadLetterTables();
    player.preload(GameFiles::soundPaths(folder));
    frmMain screen(services);
    screen.Show();
    QWidget *window = screen.window();
    window->move(0, 0);
    pump(1000);

    Monitor monitor(argv[2]);
    pump(500);
    Trials warm;
    pointAtLetters(app, screen, monitor, warmTrials, 300, warm);
    // Long enough for the device to close after each letter.
    Trials paused;
    const int pauseMs = MixingSoundPlayer::CloseAfterSilenceMs + 2000;
    pointAtLetters(app, screen, monitor, pausedTrials, pauseMs, paused);
    const long long runningNs = soundCalls.ns;
    const std::size_t runningMoves = app.handlerNs.size();

    // The server hangs: after a pause, and then with the device open.
    soundCalls.ns = 0;
    Trials stalled;
    const pid_t server = soundServer();
    if (server > 0) {
        QCursor::setPos(window->mapToGlobal(RestAt));
        pump(pauseMs);
        ::kill(server, SIGSTOP);
        pointAtLetters(app, screen, monitor, 3, 300, stalled);
        // Long enough for the device to be closed while the server stands still.
        pointAtLetters(app, screen, monitor, 1, pauseMs, stalled);
        ::kill(server, SIGCONT);
        pump(2000);
    }
    const long long stalledHandlerNs = runningMoves < app.handlerNs.size()
        ? *std::max_element(app.handlerNs.begin() + std::ptrdiff_t(runningMoves), app.handlerNs.end())
        : 0;

    std::printf("{");
    printList("hover_ms", warm.latencyMs);
    printList("hover_after_pause_ms", paused.latencyMs);
    std::vector<double> handlerUs;
    for (std::size_t i = 0; i < runningMoves; ++i)
        handlerUs.push_back(double(app.handlerNs[i]) / 1000.0);
    printList("handler_us", handlerUs);
    std::printf("\"sound_call_longest_us\": %.1f, ", double(runningNs) / 1000.0);
    if (server > 0)
        std::printf("\"stalled_sound_call_longest_us\": %.1f, \"stalled_handler_longest_us\": %.1f, ",
                    double(soundCalls.ns) / 1000.0, double(stalledHandlerNs) / 1000.0);
    std::printf("\"missed\": %d, \"missed_after_pause\": %d}\n", warm.missed, paused.missed);
    std::fflush(stdout);
    std::_Exit(0);
}
