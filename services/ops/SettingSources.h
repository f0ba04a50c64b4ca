#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace sixdice::services {

// Every option of `app` is also read from the environment variable PREFIX_NAME (NAME: the flag in capitals,
// '-' as '_') and from the file given with --config (or PREFIX_CONFIG), whose keys are the flags' names.
// The flag wins over the variable, the variable over the file. Call once every option is added.
void AddSettingSources(CLI::App& app, const std::string& envPrefix);

}  // namespace sixdice::services
