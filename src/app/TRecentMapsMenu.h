#pragma once

#include <QMenu>

#include <string>

// File > Open Recent: the maps of RecentMaps(), newest first, numbered for
// the keyboard ("&1 level.bmp", the full path as the tip), then "Clear List".
// The items are made again each time the menu opens, so the list follows
// every window's loads; the menu is disabled while the list is empty.
class TRecentMapsMenu : public QMenu {
    Q_OBJECT

public:
    explicit TRecentMapsMenu(QWidget* parent);

    // Makes the items from the settings now (also done when the menu opens).
    void Rebuild();

signals:
    // The user chose one of the maps.
    void MapChosen(const std::string& path);
};
