// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: the least a Qt Widgets program can do on screen, one window with one label.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Floor"));
    label.setWindowTitle(QStringLiteral("Floor"));
    label.resize(400, 200);
    label.show();
    return app.exec();
}
