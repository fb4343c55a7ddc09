// SPDX-License-Identifier: GPL-3.0-or-later
// An image control showing one of the built-in pictures, either stretched to the control or at its
// natural size. Vector pictures are drawn at paint time, so they stay sharp on any screen.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

class PictureBox : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { Stretch, Natural };

    // resource: a ":/..." path of an SVG or bitmap picture.
    PictureBox(const QString &resource, Fit fit, QWidget *parent = nullptr);
    ~PictureBox() override;

    // Natural size of a face picture: the face, 36 points high, at the top left of its strip.
    static constexpr int NaturalFacePixels = 48;

    const QString &resource() const { return m_resource; }
    bool hasPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap renderVector(QSize size, qreal ratio) const;
    QPixmap renderBitmap(QSize size, qreal ratio) const;

    QString m_resource;
    Fit m_fit;
    QSvgRenderer *m_svg = nullptr;
    // A bitmap picture's size in pixels; its pixels are only read to be drawn.
    QSize m_bitmapSize;
    // The picture as last drawn, at the size and resolution it was drawn for.
    QPixmap m_rendered;
    QSize m_renderedSize;
};

// The built-in pictures.
namespace Pictures {
// The program's icon for its windows.
QIcon windowIcon();
QString smilingFace();
QString neutralFace();
QString frowningFace();
QString logoPng();
QString logoJpeg();
// Loads the resources that hold them; harmless to call more than once.
void initialise();
} // namespace Pictures
