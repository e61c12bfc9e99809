/*
 * Fills the menu by making all its items anew from RecentMaps(): at construction, whenever the
 * menu is about to open, and after the list is cleared. A chosen item sends its path out through
 * MapChosen.
 */
#include "app/TRecentMapsMenu.h"

#include "app/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>

TRecentMapsMenu::TRecentMapsMenu(QWidget* parent) : QMenu(QStringLiteral("Open &Recent"), parent) {
    setObjectName(QStringLiteral("MenuOpenRecent"));
    connect(this, &QMenu::aboutToShow, this, &TRecentMapsMenu::Rebuild);
    Rebuild();
}

void TRecentMapsMenu::Rebuild() {
    clear();
    const std::vector<std::string> maps = RecentMaps();
    int number = 0;
    for (const std::string& map : maps) {
        const QString path = QFile::decodeName(map.c_str());
        ++number;
        // Ten is "1&0", so that each item keeps a key of its own.
        const QString key = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
        // A single & marks the shortcut key in a menu text, so those of the file name are doubled
        // to show as themselves.
        QAction* item = addAction(key + QLatin1Char(' ') + QFileInfo(path).fileName().replace('&', "&&"));
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setData(path);
        // Captures map by value, because the local list is gone when the item is chosen.
        connect(item, &QAction::triggered, this, [this, map] { emit MapChosen(map); });
    }
    addSeparator();
    QAction* clearItem = addAction(QStringLiteral("&Clear List"));
    clearItem->setObjectName(QStringLiteral("ActionClearRecent"));
    connect(clearItem, &QAction::triggered, this, [this] {
        ClearRecentMaps();
        Rebuild();
    });
    setEnabled(!maps.empty());
}
