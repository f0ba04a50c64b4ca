#include "ops/SettingSources.h"

#include "app/common/CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace sixdice::services {

namespace {

std::string EnvName(const std::string& prefix, const std::string& flag) {
    std::string name = prefix + '_';
    for (const char c : flag) {
        name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace

void AddSettingSources(CLI::App& app, const std::string& envPrefix) {
    for (CLI::Option* option : app.get_options()) {
        const auto& names = option->get_lnames();
        if (names.empty() || names.front() == "help") {
            continue;
        }
        // The variables come in as flags ahead of the command line's, so the command line's last word wins.
        option->envname(EnvName(envPrefix, names.front()))
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    app.set_config("--config", "", "a file of settings, one NAME = VALUE a line (NAME: a flag's name)")
        ->envname(envPrefix + "_CONFIG");
    app.allow_config_extras(CLI::config_extras_mode::error);
}

std::optional<int> ParseSettings(CLI::App& app, const std::string& envPrefix, int argc, char** argv) {
    // CLI11 lets a config file beat the environment: the variables are given as flags instead.
    std::vector<std::string> args;
    for (const CLI::Option* option : app.get_options()) {
        const auto& names = option->get_lnames();
        if (names.empty() || names.front() == "help") {
            continue;
        }
        if (const char* value = std::getenv(EnvName(envPrefix, names.front()).c_str())) {
            args.push_back("--" + names.front() + "=" + value);
        }
    }
    args.insert(args.end(), argv + 1, argv + argc);
    const auto exit = sixdice::ParseCommandLine(app, args);
    if (!exit) {
        return std::nullopt;
    }
    return sixdice::ReportCommandLineExit(app.get_name(), *exit);
}

}  // namespace sixdice::services
