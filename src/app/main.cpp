#include "app/TDialogs.h"
#include "app/TQuarvelApplication.h"
#include "app/UnitMain.h"

#include <exception>
#include <string>

int main(int argc, char** argv) {
    TQuarvelApplication application(argc, argv);
    try {
        // The application object has taken its own options out of argv.
        const std::string firstArgument = argc > 1 ? argv[1] : "";
        TFormMain formMain(firstArgument);
        formMain.show();
        return application.exec();
    } catch (const std::exception& error) {
        ShowErrorBox(nullptr, error.what());
    } catch (...) {
        ShowErrorBox(nullptr, std::string());
    }
    // The program could not go on: a script that started it must know.
    return 1;
}
