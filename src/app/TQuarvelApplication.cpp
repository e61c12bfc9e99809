#include "app/TQuarvelApplication.h"

#include "app/TDialogs.h"

#include <exception>

TQuarvelApplication::TQuarvelApplication(int& argc, char** argv) : QApplication(argc, argv) { NameForSettings(); }

void TQuarvelApplication::NameForSettings() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(ProgramName));
    QCoreApplication::setApplicationName(QStringLiteral("quarvel"));
}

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
