#include <cstdio>
#include <string_view>
#include <vector>

#include "app/tool/RewardCommand.h"
#include "app/tool/RulesCommands.h"
#include "app/tool/SoundsCommand.h"
#include "app/tool/ThrowCommand.h"
#include "app/tool/ToolCommand.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice::tool {
namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(CommandArgs);
};

constexpr Command COMMANDS[] = {
    {"score", "V1 ... V6", &RunScore},
    {"ai", "--points-to-start N --winning-score N --banked N --turn N [--seed N] V1 ... V6", &RunAi},
    {"komi", "WINNING_SCORE", &RunKomi},
    {"sounds", "DIR [SEED]", &RunSounds},
    {"reward", REWARD_USAGE, &RunReward},
    {"throw", "--throws N --seed S [--dice K]", &RunThrow},
};

void PrintUsage() {
    std::fprintf(stderr, "usage: sixdice-tool [--data-dir DIR] <command> [arguments]\ncommands:\n");
    for (const Command& command : COMMANDS) {
        std::fprintf(stderr, "  %.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                     static_cast<int>(command.usage.size()), command.usage.data());
    }
}

}  // namespace
}  // namespace sixdice::tool

int main(int argc, char** argv) {
    using namespace sixdice::tool;
    sixdice::Log::SetMinimumLevel(sixdice::LogLevel::Warning);
    std::vector<std::string_view> words(argv + 1, argv + argc);
    // Commands that keep files keep them in the data folder; none of today's keeps any.
    if (words.size() >= 2 && words[0] == "--data-dir" && !words[1].empty()) {
        sixdice::DataFolder::SetOverride(std::string(words[1]));
        words.erase(words.begin(), words.begin() + 2);
    }
    if (words.empty()) {
        PrintUsage();
        return EXIT_USAGE;
    }
    const std::string_view name = words[0];
    const std::vector<std::string_view> args(words.begin() + 1, words.end());
    for (const Command& command : COMMANDS) {
        if (command.name == name) {
            return command.run(CommandArgs(args));
        }
    }
    PrintUsage();
    return EXIT_USAGE;
}
