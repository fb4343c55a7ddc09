// SPDX-License-Identifier: GPL-3.0-or-later
// SoundMixer alone, with a clock of the test's own: where on the output's timeline a sound starts, how
// a cut fades, that a stretch mixed again is the same, which sounds are dropped as too late, and the
// two threads meeting: one mixes as an output would while the other plays, cuts and stops, and neither
// waits, the mixing side allocates nothing, and every sound is released on the side that played it.

#include "SoundMixer.h"

#include <QRandomGenerator>
#include <QtTest>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

// Allocations made by a thread that is being watched.
thread_local bool t_watched = false;
std::atomic<int> g_watchedAllocations{0};

using Clock = SoundMixer::Clock;
using namespace std::chrono_literals;

// A clock that moves only when the test moves it.
struct TestClock
{
    std::atomic<Clock::rep> ticks{0};
    Clock::time_point now() const { return Clock::time_point(Clock::duration(ticks.load())); }
    void advance(Clock::duration by) { ticks += by.count(); }
};

// A sound of `frames` frames, each `level`, kept at the output rate.
std::shared_ptr<const DecodedSound> steady(int frames, std::int16_t level)
{
    auto sound = std::make_shared<DecodedSound>();
    sound->samples.assign(std::size_t(frames), level);
    return sound;
}

std::vector<std::int16_t> mixed(const SoundMixer &mixer, std::int64_t from, int frames)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    mixer.mix(from, out.data(), frames);
    return out;
}

} // namespace

void *operator new(std::size_t size)
{
    if (t_watched)
        ++g_watchedAllocations;
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

class tst_SoundMixer : public QObject
{
    Q_OBJECT

private slots:
    void startsWhereTheOutputTakesIt_data();
    void startsWhereTheOutputTakesIt();
    void cutFadesOut();
    void mixedAgainIsTheSame();
    void lateSoundIsDropped_data();
    void lateSoundIsDropped();
    void soundingAsTheOutputPlays();
    void nothingLeftOnceTheOutputStops();
    void threadsMeetWithoutWaiting();

private:
    TestClock m_clock;
    SoundMixer::Now now()
    {
        return [this] { return m_clock.now(); };
    }
};

void tst_SoundMixer::startsWhereTheOutputTakesIt_data()
{
    QTest::addColumn<std::int64_t>("at");
    QTest::newRow("the first frame") << std::int64_t(0);
    QTest::newRow("a frame well into the stream") << std::int64_t(1'000'003);
}

void tst_SoundMixer::startsWhereTheOutputTakesIt()
{
    QFETCH(std::int64_t, at);
    SoundMixer mixer(now());
    mixer.start(steady(100, 5000));
    // Nothing sounds until the output has taken it.
    QCOMPARE(mixed(mixer, at, 100), std::vector<std::int16_t>(100, 0));
    QVERIFY(mixer.take(m_clock.now(), at));
    QVERIFY(!mixer.take(m_clock.now(), at));

    const std::vector<std::int16_t> out = mixed(mixer, at - 10, 120);
    for (int i = 0; i < 120; ++i)
        QCOMPARE(out[std::size_t(i)], std::int16_t(i >= 10 && i < 110 ? 5000 : 0));
}

void tst_SoundMixer::cutFadesOut()
{
    SoundMixer mixer(now());
    mixer.start(steady(10000, 10000));
    QVERIFY(mixer.take(m_clock.now(), 0));
    mixer.start(steady(10000, 100));
    QVERIFY(mixer.take(m_clock.now(), 1000));

    const std::vector<std::int16_t> out = mixed(mixer, 0, 3000);
    QCOMPARE(out[999], std::int16_t(10000));
    // A straight ramp down under the new sound, gone after 6 ms.
    const int fade = SoundMixer::CutFadeFrames;
    QCOMPARE(fade, 264);
    for (int k = 0; k < fade; ++k)
        QCOMPARE(out[std::size_t(1000 + k)], std::int16_t(100 + 10000 * (fade - 1 - k) / fade));
    QCOMPARE(out[std::size_t(1000 + fade)], std::int16_t(100));

    // Stopped with nothing after it: the fade alone, then silence.
    mixer.start(nullptr);
    QVERIFY(mixer.take(m_clock.now(), 2000));
    const std::vector<std::int16_t> stopped = mixed(mixer, 2000, 400);
    QCOMPARE(stopped[0], std::int16_t(100 * (fade - 1) / fade));
    QCOMPARE(stopped[std::size_t(fade)], std::int16_t(0));
}

void tst_SoundMixer::mixedAgainIsTheSame()
{
    // An output that writes ahead mixes a stretch again once a new sound starts in it: up to the new
    // sound it must be what was written the first time, or the sound would jump.
    auto wave = std::make_shared<DecodedSound>();
    for (int i = 0; i < 4000; ++i)
        wave->samples.push_back(std::int16_t(8000 * std::sin(i * 0.07)));
    // Kept at half the rate, so that the frames between its samples are filled in.
    wave->step = 2;
    SoundMixer mixer(now());
    mixer.start(wave);
    mixer.take(m_clock.now(), 500);
    const std::vector<std::int16_t> first = mixed(mixer, 0, 6000);
    QCOMPARE(mixed(mixer, 0, 6000), first);

    mixer.start(steady(1000, 0));
    mixer.take(m_clock.now(), 3000);
    const std::vector<std::int16_t> again = mixed(mixer, 0, 6000);
    QVERIFY(std::equal(first.begin(), first.begin() + 3000, again.begin()));
    QVERIFY(!std::equal(first.begin() + 3000, first.end(), again.begin() + 3000));

    // A sound written ahead and replaced before it was due is gone whole, as if never started.
    mixer.start(steady(1000, 7000));
    mixer.take(m_clock.now(), 5000);
    mixer.start(steady(2000, 300));
    mixer.take(m_clock.now(), 4000);
    QCOMPARE(mixed(mixer, 5000, 1000), std::vector<std::int16_t>(1000, 300));
}

void tst_SoundMixer::lateSoundIsDropped_data()
{
    QTest::addColumn<int>("waitedMs");
    QTest::addColumn<bool>("sounds");
    QTest::newRow("at once") << 0 << true;
    QTest::newRow("just within half a second") << 500 << true;
    QTest::newRow("just past half a second") << 501 << false;
}

void tst_SoundMixer::lateSoundIsDropped()
{
    QFETCH(int, waitedMs);
    QFETCH(bool, sounds);
    SoundMixer mixer(now());
    mixer.start(steady(5000, 1000));
    mixer.take(m_clock.now(), 0);

    mixer.start(steady(5000, 2000));
    m_clock.advance(std::chrono::milliseconds(waitedMs));
    QCOMPARE(mixer.isSounding(), sounds);
    mixer.take(m_clock.now(), 1000);
    // Too late or not, it cuts the sound before it off.
    const std::vector<std::int16_t> out = mixed(mixer, 1000 + SoundMixer::CutFadeFrames, 10);
    QCOMPARE(out, std::vector<std::int16_t>(10, std::int16_t(sounds ? 2000 : 0)));
    QCOMPARE(mixer.isSounding(), sounds);
}

void tst_SoundMixer::soundingAsTheOutputPlays()
{
    SoundMixer mixer(now());
    QVERIFY(!mixer.isSounding());
    mixer.start(steady(4410, 1));
    // Waiting for the output, a sound still wants its whole length.
    QVERIFY(mixer.isSounding());
    QCOMPARE(mixer.framesToGo(), std::int64_t(4410));
    mixer.take(m_clock.now(), 100);
    mixer.played(1000);
    QVERIFY(mixer.isSounding());
    QCOMPARE(mixer.framesToGo(), std::int64_t(4410 + 100 - 1000));
    mixer.played(4510);
    QVERIFY(!mixer.isSounding());
    QCOMPARE(mixer.framesToGo(), std::int64_t(0));

    // Cut off, a sound is past wanting at once, though it still fades.
    mixer.start(steady(4410, 1));
    mixer.take(m_clock.now(), 5000);
    mixer.start(nullptr);
    QVERIFY(!mixer.isSounding());
    // A file that cannot be played: nothing sounds.
    mixer.start(std::shared_ptr<const DecodedSound>());
    QVERIFY(!mixer.isSounding());
}

void tst_SoundMixer::nothingLeftOnceTheOutputStops()
{
    // An output that went away in the middle of a sound, well into its timeline.
    SoundMixer mixer(now());
    mixer.start(steady(44100, 3000));
    mixer.take(m_clock.now(), 1'000'000);
    mixer.played(1'010'000);
    QVERIFY(mixer.isSounding());
    mixer.stopped();
    QVERIFY(!mixer.isSounding());
    QCOMPARE(mixer.framesToGo(), std::int64_t(0));
    // The next output counts its frames from nothing: when it reaches the old ones, they are silent.
    QCOMPARE(mixed(mixer, 1'000'000, 44100), std::vector<std::int16_t>(44100, 0));

    // A sound asked for while no output played starts on the next one.
    mixer.start(steady(100, 4000));
    mixer.stopped();
    QVERIFY(mixer.isSounding());
    QVERIFY(mixer.take(m_clock.now(), 10));
    QCOMPARE(mixed(mixer, 10, 100), std::vector<std::int16_t>(100, 4000));
}

void tst_SoundMixer::threadsMeetWithoutWaiting()
{
    // Every sound records the thread that releases it.
    std::atomic<int> created{0};
    std::atomic<int> released{0};
    std::atomic<int> releasedElsewhere{0};
    const std::thread::id caller = std::this_thread::get_id();
    const auto sound = [&](int frames, std::int16_t level) {
        ++created;
        auto *decoded = new DecodedSound;
        decoded->samples.assign(std::size_t(frames), level);
        return std::shared_ptr<const DecodedSound>(decoded, [&, caller](const DecodedSound *gone) {
            ++released;
            if (std::this_thread::get_id() != caller)
                ++releasedElsewhere;
            delete gone;
        });
    };

    {
        SoundMixer mixer(now());
        std::atomic<bool> stop{false};
        std::atomic<std::int64_t> outputAt{0};
        g_watchedAllocations = 0;
        // The output: blocks of 256 frames as SDL's callback mixes them, and now and then a stretch
        // written again from a little way back, as the stream to the sound server does.
        std::thread output([&] {
            t_watched = true;
            std::array<std::int16_t, 2048> block{};
            std::int64_t next = 0;
            int round = 0;
            while (!stop) {
                const std::int64_t at = round % 7 == 0 ? std::max<std::int64_t>(next - 1500, 0) : next;
                if (mixer.take(m_clock.now(), at) && at < next)
                    mixer.mix(at, block.data(), int(next - at));
                mixer.mix(next, block.data(), 256);
                next += 256;
                mixer.played(next - 1024);
                outputAt = next;
                ++round;
            }
            t_watched = false;
        });
        // The caller: letters, cuts and stops as a pointer moves, faster than the output takes them.
        QRandomGenerator random(2026);
        for (int i = 0; i < 20000; ++i) {
            switch (random.bounded(5)) {
            case 0:
                mixer.start(nullptr);
                break;
            case 1:
                mixer.start(sound(int(random.bounded(1, 3000)), std::int16_t(random.bounded(1, 9000))));
                mixer.isSounding();
                break;
            case 2:
                m_clock.advance(1ms);
                mixer.framesToGo();
                break;
            default:
                mixer.start(sound(int(random.bounded(1, 30000)), std::int16_t(random.bounded(1, 9000))));
                break;
            }
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        // Let the output take the last one, and play past the end of everything.
        const std::int64_t seen = outputAt;
        while (outputAt < seen + 40000)
            std::this_thread::yield();
        stop = true;
        output.join();
        QCOMPARE(g_watchedAllocations.load(), 0);
        QVERIFY(!mixer.isSounding());
        // One more play hands back what the output finished with.
        mixer.start(nullptr);
        QCOMPARE(releasedElsewhere.load(), 0);
    }
    // The rest with the mixer, on this thread.
    QCOMPARE(released.load(), created.load());
    QCOMPARE(releasedElsewhere.load(), 0);
}

QTEST_GUILESS_MAIN(tst_SoundMixer)
#include "tst_soundmixer.moc"
