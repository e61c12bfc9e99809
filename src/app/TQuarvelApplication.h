#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler is shown in
// the error box and the event loop carries on.
class TQuarvelApplication : public QApplication {
public:
    // Also names the program and sets up its settings (ProgramSettings.h).
    TQuarvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
