// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "AppInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    Parser() : help(parser.addHelpOption()), version(parser.addVersionOption())
    {
        // As Qt's own options are written: "-reverse" is one word, not -r -e -v ...
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            QStringLiteral("A letter matching game for young children: match each upper-case letter to\n"
                           "its lower-case letter, alone or in two teams. The game takes no other options,\n"
                           "keeps no settings and writes no files; its manual page is pipwick(6)."));
    }
};

QStringList fromArgv(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

CommandLine::Request CommandLine::request(const QStringList &arguments)
{
    Parser p;
    // Options we do not know are the toolkit's, or are ignored later: parse() failing on them is no
    // reason to start the game without looking at the ones we know.
    p.parser.parse(arguments);
    if (p.parser.isSet(p.help) || p.parser.isSet(QStringLiteral("help-all")))
        return Request::Help;
    if (p.parser.isSet(p.version))
        return Request::Version;
    return Request::Play;
}

std::optional<int> CommandLine::answerBeforeStart(int &argc, char **argv)
{
    const Request asked = request(fromArgv(argc, argv));
    if (asked == Request::Play)
        return std::nullopt;
    if (asked == Request::Version) {
        print(
            stdout,
            QStringLiteral("%1 %2\n").arg(QString::fromLatin1(AppInfo::Title), QString::fromLatin1(AppInfo::Version)));
        return 0;
    }
    // The usage line names the program as it was started; a core application, unlike the GUI one, needs
    // no display for that.
    QCoreApplication core(argc, argv);
    Parser p;
    print(stdout, p.parser.helpText());
    return 0;
}

QString CommandLine::ignoredNote(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return {};
    return QStringLiteral("pipwick: the game takes no command line (see --help); ignored: %1")
        .arg(arguments.mid(1).join(QLatin1Char(' ')));
}

void CommandLine::noteIgnored(const QStringList &arguments)
{
    if (const QString note = ignoredNote(arguments); !note.isEmpty())
        print(stderr, note + QLatin1Char('\n'));
}
