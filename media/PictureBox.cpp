// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureBox.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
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

QIcon Pictures::windowIcon()
{
    // Drawn pictures at the sizes a title bar or task switcher shows, made once and shared by every
    // window: an icon made from the vector picture would be drawn again at four sizes, up to 128
    // pixels, for each window.
    static const QIcon shared = [] {
        initialise();
        QIcon icon;
        // Read as PNG by name: asking the icon to find out each file's format would load every
        // image plugin to look at it.
        for (const int side : {16, 32, 48, 64})
            icon.addPixmap(QPixmap::fromImage(QImageReader(QStringLiteral(":/icon-%1.png").arg(side), "png").read()));
        return icon;
    }();
    return shared;
}
QString Pictures::smilingFace()
{
    return QStringLiteral(":/face-smile.svg");
}
QString Pictures::neutralFace()
{
    return QStringLiteral(":/face-neutral.svg");
}
QString Pictures::frowningFace()
{
    return QStringLiteral(":/face-frown.svg");
}
QString Pictures::logoPng()
{
    return QStringLiteral(":/logo.png");
}
QString Pictures::logoJpeg()
{
    return QStringLiteral(":/logo.jpg");
}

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
        // Only the header now: the pixels are read when the picture is first drawn, straight at the size
        // it is drawn at, and not kept beside the drawn copy.
        QImageReader reader(resource);
        if (reader.canRead())
            m_bitmapSize = reader.size();
    }
}

PictureBox::~PictureBox() = default;

QPixmap PictureBox::renderVector(QSize size, qreal ratio) const
{
    QPixmap rendered(size * ratio);
    rendered.setDevicePixelRatio(ratio);
    rendered.fill(Qt::transparent);
    QPainter render(&rendered);
    render.setRenderHint(QPainter::Antialiasing);
    render.setRenderHint(QPainter::SmoothPixmapTransform);
    m_svg->render(&render, QRectF(QPointF(0, 0), QSizeF(size)));
    return rendered;
}

QPixmap PictureBox::renderBitmap(QSize size, qreal ratio) const
{
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    QImageReader reader(m_resource);
    // A JPEG is scaled while it is decoded, for a fraction of the work. Other pictures are read whole
    // and scaled here in full colour: a picture with a palette scaled as it is read comes back on its
    // palette again, dithered into dots.
    if (reader.format() == "jpeg")
        reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != pixels)
        image =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap rendered = QPixmap::fromImage(std::move(image));
    rendered.setDevicePixelRatio(ratio);
    return rendered;
}

bool PictureBox::hasPicture() const
{
    return m_svg || m_bitmapSize.isValid();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QRectF target = rect();
    if (m_fit == Fit::Natural) {
        const QSizeF natural = m_svg ? QSizeF(NaturalFacePixels, NaturalFacePixels) : QSizeF(m_bitmapSize);
        target = QRectF(QPointF(0, 0), natural);
    }
    const QSize targetSize = target.size().toSize();
    if (targetSize.isEmpty() || !hasPicture())
        return;

    // The picture is drawn once at the screen's resolution and kept: the animations beside it repaint
    // many times a second, and redrawing a vector picture each time would cost more than the animation.
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_renderedSize != targetSize || !qFuzzyCompare(m_rendered.devicePixelRatio(), ratio)) {
        m_rendered = m_svg ? renderVector(targetSize, ratio) : renderBitmap(targetSize, ratio);
        m_renderedSize = targetSize;
        if (m_rendered.isNull())
            return;
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_rendered);
}
