// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

ModalAnswerer::ModalAnswerer(QList<Step> steps, int timeoutMs) : m_steps(std::move(steps)), m_timeoutMs(timeoutMs)
{
    // Polled every 5 ms; a QTimer also fires inside the nested loop of a modal exec(), which is
    // what lets it act on a box that blocks the test.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    m_timer.start();
    // One clock for all steps: the timeout counts from construction, not from each box.
    m_clock.start();
}

QString ModalAnswerer::waitingFor() const
{
    if (!m_steps.isEmpty())
        return QStringLiteral("never saw ")
            + (m_steps.first().title.isEmpty() ? QStringLiteral("a box") : m_steps.first().title);
    return QStringLiteral("left up: ") + m_leftOver.join(QStringLiteral(", "));
}

void ModalAnswerer::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Past the timeout, the modal window that is up is closed and listed, even one a step waits
    // for, so done() turns false.
    if (modal && m_clock.elapsed() > m_timeoutMs) {
        m_leftOver << modal->windowTitle();
        modal->close();
        return;
    }
    if (!modal || m_steps.isEmpty())
        return;
    const QString &title = m_steps.first().title;
    // A box with another title is left alone and looked at again on the next tick.
    if (!title.isEmpty() && modal->windowTitle() != title)
        return;
    // A timer does not tick again while its own handler runs, and the action may open the next box.
    QTimer::singleShot(0, this, [action = m_steps.takeFirst().action, box = QPointer<QWidget>(modal)] {
        // The step is already taken off the list, so if the box closed before this call the step
        // is spent without acting.
        if (box)
            action(box);
    });
}

void press(QWidget *modal, QMessageBox::StandardButton which)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY2(box, qPrintable(QStringLiteral("not a message box: ") + (modal ? modal->windowTitle() : QString())));
    QAbstractButton *button = box->button(which);
    QVERIFY2(button, "the box has no such button");
    button->click();
}

QString windowsLeft()
{
    QStringList left;
    for (QWidget *window : QApplication::topLevelWidgets())
        left << QStringLiteral("%1 \"%2\" (%3)")
                    .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
                         window->objectName());
    return QStringLiteral("windows left behind: ") + left.join(QStringLiteral(", "));
}
