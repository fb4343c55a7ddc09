// SPDX-License-Identifier: GPL-3.0-or-later
#include "BundledFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QResource>
#include <QString>
#include <QStringList>

namespace {

struct StandIn
{
    QString name; // the face the program asks for
    QStringList files; // its free stand-in, regular face first
};

// Registers one font file. A font built into the program is handed to the font engine where it lies
// in the program file: reading it through a file name would copy it onto the heap, and once more
// for every face the engine opens from it.
int addFont(const QString &file)
{
    if (file.startsWith(QLatin1Char(':'))) {
        const QResource resource(file);
        if (!resource.isValid() || resource.data() == nullptr)
            return -1;
        if (resource.compressionAlgorithm() == QResource::NoCompression)
            return QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()));
        return QFontDatabase::addApplicationFontFromData(resource.uncompressedData());
    }
    return QFontDatabase::addApplicationFont(file);
}

} // namespace

void registerBundledFonts()
{
    Q_INIT_RESOURCE(pipwick);

    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerStandInFonts(QStringLiteral(":/fonts"));
}

void registerStandInFonts(const QString &folder)
{
    const auto inFolder = [&folder](const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    const QString serif = inFolder("LiberationSerif-Regular.ttf");
    const QString serifBold = inFolder("LiberationSerif-Bold.ttf");
    const QString sans = inFolder("LiberationSans-Regular.ttf");
    const QString sansBold = inFolder("LiberationSans-Bold.ttf");
    const StandIn standIns[] = {
        {QStringLiteral("Times New Roman"), {serif, serifBold}},
        {QStringLiteral("Arial"), {sans, sansBold}},
        {QStringLiteral("MS Sans Serif"), {sans, sansBold}},
        {QStringLiteral("Script MT Bold"), {inFolder("DancingScript-Bold.otf")}},
        {QStringLiteral("Cooper Black"), {inFolder("AveriaSerifGWF-Bold.ttf")}},
    };

    const QStringList installed = QFontDatabase::families();
    QHash<QString, QString> familyOfFile; // each file is loaded once, however many names share it
    for (const StandIn &standIn : standIns) {
        if (installed.contains(standIn.name, Qt::CaseInsensitive))
            continue;
        QString family;
        for (const QString &file : standIn.files) {
            auto loaded = familyOfFile.constFind(file);
            if (loaded == familyOfFile.constEnd()) {
                const int id = addFont(file);
                const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
                loaded = familyOfFile.insert(file, families.value(0));
            }
            if (family.isEmpty())
                family = *loaded;
        }
        if (!family.isEmpty())
            QFont::insertSubstitution(standIn.name, family);
    }
}
