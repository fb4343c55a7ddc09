// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimatedPicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
// A GIF that claims to be larger than this is not one of ours; don't let it allocate.
constexpr int MaximumSide = 4096;
// Every frame is kept decoded; a file that would take more than this is cut short.
constexpr qint64 MaximumPixels = 32 * 1024 * 1024;
// Browsers show frames that declare no delay for this long; a shorter delay is stretched to the least.
constexpr int DefaultDelayMs = 100;
constexpr int LeastDelayMs = 20;
// Frames due this close together are shown in the same pass, so the screen is painted once.
constexpr int SlackMs = 8;
} // namespace

// One timer for every animation on screen. Animations whose frames fall due together move on in the
// same tick and are painted in one pass, instead of each waking the program on its own.
class AnimationClock : public QObject
{
public:
    static AnimationClock &instance()
    {
        // Dies with the application object, which owns every timer.
        if (!s_clock)
            s_clock = new AnimationClock(QCoreApplication::instance());
        return *s_clock;
    }
    static AnimationClock *existing() { return s_clock; }

    qint64 now() const { return m_elapsed.elapsed(); }

    void add(AnimatedPicture *picture)
    {
        if (!m_pictures.contains(picture))
            m_pictures.append(picture);
        schedule();
    }

    void remove(AnimatedPicture *picture)
    {
        m_pictures.removeOne(picture);
        schedule();
    }

private:
    explicit AnimationClock(QObject *parent) : QObject(parent)
    {
        m_elapsed.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &AnimationClock::tick);
    }

    void tick()
    {
        const qint64 time = now() + SlackMs;
        // A picture may stop others while moving on; go over a copy.
        const QList<AnimatedPicture *> pictures = m_pictures;
        for (AnimatedPicture *picture : pictures)
            if (m_pictures.contains(picture) && picture->m_due <= time)
                picture->advance(now());
        schedule();
    }

    void schedule()
    {
        qint64 next = std::numeric_limits<qint64>::max();
        for (const AnimatedPicture *picture : std::as_const(m_pictures))
            next = std::min(next, picture->m_due);
        if (next == std::numeric_limits<qint64>::max()) {
            m_timer.stop();
            return;
        }
        m_timer.start(int(std::clamp<qint64>(next - now(), 0, std::numeric_limits<int>::max())));
    }

    static inline QPointer<AnimationClock> s_clock;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QList<AnimatedPicture *> m_pictures;
};

// The frame with a palette when that loses nothing: a GIF's frames have at most 256 colours, but a
// frame drawn over the one before it may gather more, and then it stays in full colour.
static QImage packed(const QImage &frame)
{
    const QImage source = frame.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> index;
    QImage indexed(source.size(), QImage::Format_Indexed8);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            auto found = index.constFind(in[x]);
            if (found == index.constEnd()) {
                if (index.size() == 256)
                    return frame;
                found = index.insert(in[x], int(index.size()));
            }
            out[x] = uchar(*found);
        }
    }
    QList<QRgb> colours(index.size());
    for (auto it = index.constBegin(); it != index.constEnd(); ++it)
        colours[it.value()] = it.key();
    indexed.setColorTable(colours);
    return indexed;
}

AnimatedPicture::AnimatedPicture(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AnimatedPicture::~AnimatedPicture()
{
    stop();
}

QColor AnimatedPicture::backColor()
{
    return QColor(0xC0, 0xC0, 0xC0);
}

void AnimatedPicture::setFile(const QString &path)
{
    stop();
    m_file = path;
    m_frames.clear();
    m_delays.clear();
    m_frame = 0;

    QImageReader reader(path);
    const QSize size = reader.size();
    if (reader.canRead() && size.width() <= MaximumSide && size.height() <= MaximumSide) {
        qint64 pixels = 0;
        QImage image;
        // A broken frame ends the animation there: the frames before it still play.
        while (reader.read(&image)) {
            if (image.width() > MaximumSide || image.height() > MaximumSide)
                break;
            pixels += qint64(image.width()) * image.height();
            if (pixels > MaximumPixels)
                break;
            const int delay = reader.nextImageDelay();
            m_frames.append(packed(image));
            m_delays.append(delay <= 0 ? DefaultDelayMs : std::max(delay, LeastDelayMs));
            if (!reader.supportsAnimation())
                break;
        }
    }
    update();
    if (isVisible())
        start();
}

bool AnimatedPicture::hasAnimation() const
{
    return !m_frames.isEmpty();
}

bool AnimatedPicture::isPlaying() const
{
    return m_playing;
}

void AnimatedPicture::start()
{
    if (m_frames.isEmpty() || m_playing)
        return;
    m_playing = true;
    // A single picture simply stays: the clock never wakes for it.
    if (m_frames.size() > 1) {
        AnimationClock &clock = AnimationClock::instance();
        m_due = clock.now() + m_delays[m_frame];
        clock.add(this);
    }
    update();
}

void AnimatedPicture::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (AnimationClock *clock = AnimationClock::existing())
        clock->remove(this);
}

void AnimatedPicture::advance(qint64 now)
{
    m_frame = (m_frame + 1) % m_frames.size();
    // Keep the file's pace; after a stall, go on from now rather than rushing to catch up.
    m_due = std::max(m_due + m_delays[m_frame], now + 1);
    update();
}

void AnimatedPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void AnimatedPicture::hideEvent(QHideEvent *event)
{
    // Hidden animations cost nothing: the clock no longer wakes for them.
    stop();
    QWidget::hideEvent(event);
}

void AnimatedPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backColor());
    if (m_frames.isEmpty())
        return;
    const QImage &frame = m_frames[m_frame];
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The GIFs are made for these controls; a different size is fitted into the rectangle.
    if (frame.size() == size())
        painter.drawImage(0, 0, frame);
    else
        painter.drawImage(rect(), frame, frame.rect());
}
