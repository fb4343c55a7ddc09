// SPDX-License-Identifier: GPL-3.0-or-later
// An animated-picture control: plays a GIF, given by path, inside its rectangle on a light grey
// ground while it is visible. A missing or broken file leaves the plain grey ground.
#pragma once

#include <QString>
#include <QWidget>

class QMovie;

class AnimatedPicture : public QWidget
{
    Q_OBJECT

public:
    explicit AnimatedPicture(QWidget *parent = nullptr);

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
    void movieFinished();

    QString m_file;
    QMovie *m_movie = nullptr;
    // Whether the current movie has shown any frame since it was loaded.
    bool m_frameShown = false;
};
