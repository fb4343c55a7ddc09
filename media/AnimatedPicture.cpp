// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimatedPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

namespace {
// A GIF that claims to be larger than this is not one of ours; don't let it allocate.
constexpr int MaximumSide = 4096;
}

AnimatedPicture::AnimatedPicture(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor AnimatedPicture::backColor()
{
    return QColor(0xC0, 0xC0, 0xC0);
}

void AnimatedPicture::setFile(const QString &path)
{
    m_file = path;
    delete m_movie;
    m_movie = nullptr;

    QImageReader probe(path);
    const QSize size = probe.size();
    if (!probe.canRead() || size.width() > MaximumSide || size.height() > MaximumSide)
        return;

    m_movie = new QMovie(path, QByteArray(), this);
    m_movie->setCacheMode(QMovie::CacheAll);
    if (!m_movie->isValid()) {
        delete m_movie;
        m_movie = nullptr;
        return;
    }
    m_frameShown = false;
    connect(m_movie, &QMovie::updated, this, qOverload<>(&QWidget::update));
    connect(m_movie, &QMovie::frameChanged, this, [this] { m_frameShown = true; });
    // Queued: a movie with no readable frame finishes inside start(), and restarting it there would
    // recurse until the stack runs out. The movie is the context, so a replaced movie never answers.
    connect(m_movie, &QMovie::finished, m_movie, [this] { movieFinished(); }, Qt::QueuedConnection);
    if (isVisible())
        m_movie->start();
}

void AnimatedPicture::movieFinished()
{
    if (!m_movie || m_movie->state() != QMovie::NotRunning)
        return;
    if (!m_frameShown) {
        // Nothing in the file could be shown: keep the plain ground rather than retrying for ever.
        m_movie->deleteLater();
        m_movie = nullptr;
        update();
        return;
    }
    // A GIF without a loop count, or with a broken frame, ends early; start again from the top
    // rather than freezing. A single picture simply stays.
    if (isVisible() && m_movie->frameCount() != 1)
        m_movie->start();
}

bool AnimatedPicture::hasAnimation() const
{
    return m_movie != nullptr;
}

bool AnimatedPicture::isPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void AnimatedPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_movie)
        m_movie->start();
}

void AnimatedPicture::hideEvent(QHideEvent *event)
{
    // Hidden animations cost nothing: stop the movie's timer.
    if (m_movie)
        m_movie->stop();
    QWidget::hideEvent(event);
}

void AnimatedPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backColor());
    if (!m_movie)
        return;
    const QPixmap frame = m_movie->currentPixmap();
    if (frame.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The GIFs are made for these controls; a different size is fitted into the rectangle.
    if (frame.size() == size())
        painter.drawPixmap(0, 0, frame);
    else
        painter.drawPixmap(rect(), frame, frame.rect());
}
