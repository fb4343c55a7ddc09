// SPDX-License-Identifier: GPL-3.0-or-later
// Hover-to-sound on the real one-player screen with the real sound player: from a pointer move reaching
// a letter label to the first sound at the sound server's null-sink monitor, and how long the move's
// handler itself takes. Prints one JSON line.
//   hover_bench <folder holding Sounds> <sink name> [trials]

#include "BundledFonts.h"
#include "FormRegistry.h"
#include "LetterLabel.h"
#include "MessageBoxService.h"
#include "Playback.h"
#include "ProgramFolder.h"
#include "QtFontChooser.h"
#include "RandomSource.h"
#include "SdlSoundPlayer.h"
#include "Services.h"
#include "frmMain.h"
#include "modFunctions.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

// Times every pointer move that reaches a letter label, and its handler.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::MouseMove || !qobject_cast<LetterLabel *>(receiver))
            return QApplication::notify(receiver, event);
        const Clock::time_point start = Clock::now();
        const bool result = QApplication::notify(receiver, event);
        const Clock::time_point end = Clock::now();
        if (!moveReached)
            moveReached = start;
        handlerNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
        return result;
    }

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

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: hover_bench <folder holding Sounds> <sink> [trials]\n");
        return 2;
    }
    TimingApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    registerBundledFonts();
    const int trials = argc > 3 ? std::atoi(argv[3]) : 30;

    ClockRandomSource random;
    modFunctions functions(random);
    FixedFolder folder(QString::fromLocal8Bit(argv[1]));
    SdlSoundPlayer player;
    SystemBeeper beeper;
    Playback playback(player, folder, functions);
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
    player.preload(folder.fullPath(QStringLiteral("\\Sounds")));
    frmMain screen(services);
    screen.Show();
    QWidget *window = screen.window();
    window->move(0, 0);
    pump(1000);

    Monitor monitor(argv[2]);
    pump(500);
    std::vector<double> latencyMs;
    int missed = 0;
    for (int i = 0; i < trials; ++i) {
        // Over the bare background first, which arms the speaking.
        QCursor::setPos(window->mapToGlobal(QPoint(8, 200)));
        pump(300);
        QWidget *letter = i % 5 == 4 ? static_cast<QWidget *>(screen.questionLabel())
                                     : screen.lblAnswer[std::size_t(i % 5)];
        app.moveReached.reset();
        QCursor::setPos(letter->mapToGlobal(letter->rect().center()));
        pump(1200);
        if (!app.moveReached) {
            ++missed;
            continue;
        }
        const auto sound = monitor.firstSoundAfter(*app.moveReached);
        if (!sound) {
            ++missed;
            continue;
        }
        latencyMs.push_back(std::chrono::duration<double, std::milli>(*sound - *app.moveReached).count());
        pump(400);
    }

    std::printf("{\"hover_ms\": [");
    for (size_t i = 0; i < latencyMs.size(); ++i)
        std::printf("%s%.2f", i ? ", " : "", latencyMs[i]);
    std::printf("], \"handler_us\": [");
    for (size_t i = 0; i < app.handlerNs.size(); ++i)
        std::printf("%s%.1f", i ? ", " : "", double(app.handlerNs[i]) / 1000.0);
    std::printf("], \"missed\": %d}\n", missed);
    std::fflush(stdout);
    std::_Exit(0);
}
