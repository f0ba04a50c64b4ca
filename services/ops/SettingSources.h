#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace sixdice::services {

// Every option of `app` is also read from the environment variable PREFIX_NAME (NAME: the flag in capitals,
// '-' as '_') and from the file given with --config (or PREFIX_CONFIG), whose keys are the flags' names and
// where an unknown key is an error. A flag beats the variable, the variable beats the file. Call once every
// option is added.
void AddSettingSources(CLI::App& app, const std::string& envPrefix);

// Parses the environment and the command line into `app` as main() gets them: nothing when the program
// goes on, otherwise its exit code (help printed, or the reason for a bad setting).
std::optional<int> ParseSettings(CLI::App& app, const std::string& envPrefix, int argc, char** argv);

}  // namespace sixdice::services
