// SPDX-License-Identifier: GPL-3.0-or-later
// An animated-picture control: plays a GIF, given by path, inside its rectangle on a light grey
// ground while it is visible. A missing or broken file leaves the plain grey ground.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class AnimatedPicture : public QWidget
{
    Q_OBJECT

public:
    explicit AnimatedPicture(QWidget *parent = nullptr);
    ~AnimatedPicture() override;

    // Light grey, &H00C0C0C0&.
    static QColor backColor();

    void setFile(const QString &path);
    const QString &file() const { return m_file; }
    // True while a readable animation is loaded.
    bool hasAnimation() const;
    bool isPlaying() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class AnimationClock;
    void start();
    void stop();
    // Called by the clock at `now` (its milliseconds): moves on to the frames that are due.
    void advance(qint64 now);

    QString m_file;
    // Every frame decoded once, with how long it stays. A frame of no more than 256 colours is kept
    // with a palette, a quarter of the memory of full colour.
    QList<QImage> m_frames;
    QList<int> m_delays;
    qsizetype m_frame = 0;
    bool m_playing = false;
    // When the next frame is due, on the clock.
    qint64 m_due = 0;
};
