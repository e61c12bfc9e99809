#include "app/ProgramSettings.h"

#include "app/TQuarvelApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

const char* const RecentMapsKey = "RecentMaps";

QStringList ReadRecent() { return QSettings().value(QString::fromLatin1(RecentMapsKey)).toStringList(); }

void WriteRecent(const QStringList& maps) {
    QSettings settings;
    if (maps.isEmpty())
        settings.remove(QString::fromLatin1(RecentMapsKey));
    else
        settings.setValue(QString::fromLatin1(RecentMapsKey), maps);
}

QString Absolute(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath(); }

}  // namespace

void SetUpProgramSettings() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(ProgramName));
    QCoreApplication::setApplicationName(QStringLiteral("quarvel"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Qt's dialogs open QSettings(UserScope, "QtProject") in the native
    // format, whose folder falls back to the INI one unless it has its own.
    // A folder under /dev/null can never be made: their reads find nothing
    // and their writes fail quietly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null/quarvel-no-settings"));
}

std::vector<std::string> RecentMaps() {
    std::vector<std::string> maps;
    for (const QString& map : ReadRecent()) {
        if (int(maps.size()) == MaxRecentMaps)
            break;
        maps.push_back(QFile::encodeName(map).toStdString());
    }
    return maps;
}

void RememberRecentMap(const std::string& path) {
    const QString map = Absolute(path);
    QStringList maps = ReadRecent();
    maps.removeAll(map);
    maps.prepend(map);
    while (maps.size() > MaxRecentMaps)
        maps.removeLast();
    WriteRecent(maps);
}

void ForgetRecentMap(const std::string& path) {
    QStringList maps = ReadRecent();
    maps.removeAll(Absolute(path));
    WriteRecent(maps);
}

void ClearRecentMaps() { WriteRecent(QStringList()); }
