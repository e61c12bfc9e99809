/*
 * Sets up the program's settings as the application object is made, and catches exceptions that
 * event handlers let out, showing them and returning the event as unhandled.
 */
#include "app/TQuarvelApplication.h"

#include "app/ProgramSettings.h"
#include "app/TDialogs.h"

#include <exception>

TQuarvelApplication::TQuarvelApplication(int& argc, char** argv) : QApplication(argc, argv) { SetUpProgramSettings(); }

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
