/*
 * Runs the tool on its arguments, then lets FinishStandardOutput settle the exit status.
 */
#include "cli/CliMain.h"
#include "cli/StandardOutput.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Skips the program name; with argc 0 there is none and the list is empty.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = quarvel::cli::RunCli(args, std::cout, std::cerr);
    return quarvel::cli::FinishStandardOutput(status, std::cerr);
}
