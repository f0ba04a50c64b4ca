#include "ops/SettingSources.h"

#include <cctype>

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
        option->envname(EnvName(envPrefix, names.front()));
    }
    app.set_config("--config", "", "a file of settings, one NAME = VALUE a line (NAME: a flag's name)")
        ->envname(envPrefix + "_CONFIG");
}

}  // namespace sixdice::services
