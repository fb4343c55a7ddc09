// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as typed: which arguments ask for help or the version, and how what is left is
// named. The real program's exit codes and windows are tested from outside (tests/system).

#include "CommandLine.h"

#include <QTest>

using CommandLine::Request;

class tst_commandline : public QObject
{
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void ignoredNote_data();
    void ignoredNote();
};

void tst_commandline::request_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("expected");

    QTest::newRow("none") << QStringList{} << Request::Play;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << Request::Help;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << Request::Help;
    QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")} << Request::Help;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << Request::Version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << Request::Version;
    // The toolkit's own options are still there when we look, and unknown to us.
    QTest::newRow("after a toolkit option")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")}
        << Request::Version;
    // Read as compacted letters, "-reverse" would hold -v, and a right-to-left game would never start.
    QTest::newRow("-reverse") << QStringList{QStringLiteral("-reverse")} << Request::Play;
    QTest::newRow("unknown option and a file")
        << QStringList{QStringLiteral("--fullscreen"), QStringLiteral("letters.txt")} << Request::Play;
    QTest::newRow("after --") << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << Request::Play;
}

void tst_commandline::request()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, expected);

    arguments.prepend(QStringLiteral("pipwick"));
    QCOMPARE(CommandLine::request(arguments), expected);
}

void tst_commandline::ignoredNote_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing left") << QStringList{} << QString();
    QTest::newRow("two arguments")
        << QStringList{QStringLiteral("--fullscreen"), QStringLiteral("letters.txt")}
        << QStringLiteral("pipwick: the game takes no command line (see --help); ignored: --fullscreen letters.txt");
}

void tst_commandline::ignoredNote()
{
    QFETCH(QStringList, left);
    QFETCH(QString, expected);

    left.prepend(QStringLiteral("/usr/games/pipwick"));
    QCOMPARE(CommandLine::ignoredNote(left), expected);
}

QTEST_GUILESS_MAIN(tst_commandline)
#include "tst_commandline.moc"
