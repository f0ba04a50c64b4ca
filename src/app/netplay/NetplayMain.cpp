/*
 * Turns a command line into one headless run: the flags are bound, parsed and resolved into
 * NetplayOptions, and what RunHeadlessNetplay returns becomes the exit code of the process.
 */
#include <cstdio>
#include <string>

#include "app/common/CommandLine.h"
#include "app/netplay/Netplay.h"

int main(int argc, char** argv) {
    using namespace sixdice;
    CLI::App app("One device of a two-device game played by bots over ENet; prints one JSON line.",
                 "sixdice-netplay");
    NetplayFlags flags;
    std::string dataFolder;
    std::uint64_t seed = 0;
    bool implied = false;
    AddNetplayFlags(app, flags);
    app.add_option("--data-dir", dataFolder, "where the run keeps its files (default: a temporary folder)")
        ->check(NON_EMPTY);
    app.add_option("--seed", seed, "the seed of the run's random draws (default: a random one)");
    app.add_flag("--headless,--autoplay", implied, "accepted for the game's command line; always so here");
    // A value here ends the process with that code before the flags are resolved.
    if (const std::optional<int> exit = ParseMainCommandLine(app, argc, argv)) {
        return *exit;
    }
    std::string error;
    const std::optional<NetplayOptions> options = ResolveNetplayFlags(flags, dataFolder, seed, error);
    if (!options) {
        // The reason goes to stderr, so a script reading the JSON line from standard output never
        // meets it there.
        std::fprintf(stderr, "sixdice-netplay: %s\n", error.c_str());
        return EXIT_BAD_COMMAND_LINE;
    }
    return RunHeadlessNetplay(*options);
}
