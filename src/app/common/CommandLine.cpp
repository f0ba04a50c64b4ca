/*
 * Turns CLI11's exceptions into a plain result: nothing to go on, or an exit code with its
 * message. ParseMainCommandLine chains the parser and the reporter for main(), while other callers
 * can parse a word list and handle the result themselves. The validators here plug into the same
 * parse and answer with a message on refusal.
 */
#include "app/common/CommandLine.h"

#include <cmath>
#include <cstdio>

namespace sixdice {

std::optional<CommandLineExit> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args) {
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // Both help requests derive from ParseError in CLI11, so they must be caught before it or
    // --help would end as a bad command line.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit{0, app.help()};
    } catch (const CLI::CallForAllHelp&) {
        return CommandLineExit{0, app.help("", CLI::AppFormatMode::All)};
    } catch (const CLI::ParseError& error) {
        return CommandLineExit{EXIT_BAD_COMMAND_LINE,
                               std::string(error.what()) + "\nRun with --help for more."};
    }
    return std::nullopt;
}

std::optional<int> ParseMainCommandLine(CLI::App& app, int argc, char** argv) {
    const std::optional<CommandLineExit> exit =
        ParseCommandLine(app, std::vector<std::string>(argv + 1, argv + argc));
    if (!exit) {
        return std::nullopt;
    }
    return ReportCommandLineExit(app.get_name(), *exit);
}

int ReportCommandLineExit(const std::string& program, const CommandLineExit& exit) {
    if (exit.code == 0) {
        std::fputs(exit.message.c_str(), stdout);
    } else {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), exit.message.c_str());
    }
    return exit.code;
}

// For example, 0.05 and 86400.0 give the range text "[0.05 - 86400]", used both in the help and in
// refusals. The lambda owns copies because the validator outlives this call and its buffer.
CLI::Validator FiniteRange(double min, double max) {
    char range[64];
    std::snprintf(range, sizeof range, "[%g - %g]", min, max);
    return CLI::Validator(
        [min, max, range = std::string(range)](std::string& text) -> std::string {
            double value = 0.0;
            // Every comparison with nan is false, so the two bounds alone would let it through;
            // isfinite stops it.
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < min ||
                value > max) {
                return "Value " + text + " not in range " + range;
            }
            // To CLI11 an empty string means the value is accepted.
            return {};
        },
        range);
}

const CLI::Validator NON_EMPTY(
    [](std::string& text) -> std::string { return text.empty() ? "Value must not be empty" : std::string(); },
    "NONEMPTY");

}  // namespace sixdice
