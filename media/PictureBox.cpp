// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureBox.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

static void initialisePipwickResources()
{
    Q_INIT_RESOURCE(pipwick);
}

void Pictures::initialise()
{
    static const bool done = (initialisePipwickResources(), true);
    Q_UNUSED(done);
}

QString Pictures::icon() { return QStringLiteral(":/icon.svg"); }
QString Pictures::smilingFace() { return QStringLiteral(":/face-smile.svg"); }
QString Pictures::neutralFace() { return QStringLiteral(":/face-neutral.svg"); }
QString Pictures::frowningFace() { return QStringLiteral(":/face-frown.svg"); }
QString Pictures::logoPng() { return QStringLiteral(":/logo.png"); }
QString Pictures::logoJpeg() { return QStringLiteral(":/logo.jpg"); }

PictureBox::PictureBox(const QString &resource, Fit fit, QWidget *parent)
    : QWidget(parent), m_resource(resource), m_fit(fit)
{
    Pictures::initialise();
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        m_svg = new QSvgRenderer(resource, this);
        if (!m_svg->isValid()) {
            delete m_svg;
            m_svg = nullptr;
        }
    } else {
        m_pixmap.load(resource);
    }
}

PictureBox::~PictureBox() = default;

bool PictureBox::hasPicture() const
{
    return m_svg || !m_pixmap.isNull();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QRectF target = rect();
    if (m_fit == Fit::Natural) {
        const QSizeF natural = m_svg ? QSizeF(NaturalFacePixels, NaturalFacePixels) : QSizeF(m_pixmap.deviceIndependentSize());
        target = QRectF(QPointF(0, 0), natural);
    }
    const QSize targetSize = target.size().toSize();
    if (targetSize.isEmpty() || !hasPicture())
        return;

    // The picture is drawn once at the screen's resolution and kept: the animations beside it repaint
    // many times a second, and redrawing a vector picture each time would cost more than the animation.
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_renderedSize != targetSize || !qFuzzyCompare(m_rendered.devicePixelRatio(), ratio)) {
        m_rendered = QPixmap(targetSize * ratio);
        m_rendered.setDevicePixelRatio(ratio);
        m_rendered.fill(Qt::transparent);
        QPainter render(&m_rendered);
        render.setRenderHint(QPainter::Antialiasing);
        render.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area(QPointF(0, 0), QSizeF(targetSize));
        if (m_svg)
            m_svg->render(&render, area);
        else
            render.drawPixmap(area, m_pixmap, m_pixmap.rect());
        m_renderedSize = targetSize;
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_rendered);
}
