/*
 * Builds the sixdice-tool command line from a table of subcommands and runs the one the user
 * picked. An add function from the table binds its options to a CLI11 subcommand and hands back a
 * runner, which main stores beside that subcommand. Parsing then fills the bound options, so the
 * runners may be called only afterwards, and the chosen runner's result becomes the exit code.
 */
#include <string>
#include <utility>
#include <vector>

#include "app/common/CommandLine.h"
#include "app/tool/ReviewCommand.h"
#include "app/tool/RewardCommand.h"
#include "app/tool/RulesCommands.h"
#include "app/tool/SoundsCommand.h"
#include "app/tool/ThrowCommand.h"
#include "app/tool/ToolCommand.h"
#include "app/tool/WebSocketCommand.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice::tool {
namespace {

struct Command {
    const char* name;
    const char* description;
    CommandRunner (*add)(CLI::App&);
};

// A new subcommand needs just a row here: main registers and dispatches by walking this table.
constexpr Command COMMANDS[] = {
    {"score", "the scoring engine's sets for up to six faces", &AddScoreCommand},
    {"ai", "what the basic computer opponent does with a throw", &AddAiCommand},
    {"expert", "what the expert computer opponent does with a throw, and its chance to win",
     &AddExpertCommand},
    {"expert-table", "solves the expert's table for a rule set and keeps it in the data folder",
     &AddExpertTableCommand},
    {"komi", "the head start of a custom game to a winning score", &AddKomiCommand},
    {"sounds", "writes every synthesised clip as a WAV file", &AddSoundsCommand},
    {"review", "the chances across a recorded game's turns and its three costliest decisions",
     &AddReviewCommand},
    {"reward", "runs the real reward roll many times and counts the drops", &AddRewardCommand},
    {"throw", "throws dice on the authored table and reports faces and settle times", &AddThrowCommand},
    {"websocket", "sends the developer WebSocket test's echo message and prints the reply",
     &AddWebSocketCommand},
};

}  // namespace
}  // namespace sixdice::tool

int main(int argc, char** argv) {
    using namespace sixdice;
    using namespace sixdice::tool;
    // Info messages stay hidden unless a command lowers the threshold itself, as review does while
    // it loads a record.
    Log::SetMinimumLevel(LogLevel::Warning);
    CLI::App app("Entry points into the rules, the table and progression; each prints one JSON object.",
                 "sixdice-tool");
    std::string dataDir;
    app.add_option("--data-dir", dataDir, "where commands that keep files keep them")->check(NON_EMPTY);
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, CommandRunner>> commands;
    for (const Command& command : COMMANDS) {
        CLI::App* sub = app.add_subcommand(command.name, command.description);
        commands.emplace_back(sub, command.add(*sub));
    }
    // A value here is an exit code that ends the program before a command runs.
    if (const std::optional<int> exit = ParseMainCommandLine(app, argc, argv)) {
        return *exit;
    }
    // Must come before the runner, which may open the data folder. Without the option the string
    // stays empty and the default folder stands.
    if (!dataDir.empty()) {
        DataFolder::SetOverride(dataDir);
    }
    for (const auto& [sub, run] : commands) {
        if (sub->parsed()) {
            return run();
        }
    }
    return EXIT_USAGE;
}
