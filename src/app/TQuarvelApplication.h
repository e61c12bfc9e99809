#pragma once

#include <QApplication>

// The program's name as the user sees it: window captions and message boxes.
inline constexpr const char* ProgramName = "Quarvel";

// The application object. It names the program for its settings (the window's
// size, place and dock layout live under "Quarvel/quarvel"). An error that
// escapes an event handler is shown in the error box and the event loop
// carries on.
class TQuarvelApplication : public QApplication {
public:
    // Also names the program and sets up its settings (SetUpProgramSettings).
    TQuarvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
