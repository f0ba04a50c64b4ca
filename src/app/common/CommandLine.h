#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sixdice {

// Exit code of a command line that is not the program's.
inline constexpr int EXIT_BAD_COMMAND_LINE = 2;

// How a program stops before it runs: 0 with the help text after --help, EXIT_BAD_COMMAND_LINE with the
// reason on a bad command line.
struct CommandLineExit {
    int code = 0;
    std::string message;
};

// Reads `args` (the words after the program's name) into the options bound to `app`. Nothing when the
// program should go on.
std::optional<CommandLineExit> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args);

// Prints help on stdout or the reason on stderr, after the program's name; returns the exit code.
int ReportCommandLineExit(const std::string& program, const CommandLineExit& exit);

// ParseCommandLine for main(): prints help on stdout and a bad command line on stderr, and returns the exit
// code.
std::optional<int> ParseMainCommandLine(CLI::App& app, int argc, char** argv);

// A number from min to max; unlike CLI::Range it refuses nan.
CLI::Validator FiniteRange(double min, double max);

// A value that is not empty: an empty folder name would silently mean the default one.
extern const CLI::Validator NON_EMPTY;

}  // namespace sixdice
