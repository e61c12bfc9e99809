#include "app/TQuarvelApplication.h"

#include "app/TDialogs.h"

#include <exception>

bool TQuarvelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(nullptr, error.what());
    } catch (...) {
        ShowErrorBox(nullptr, std::string());
    }
    return false;
}
