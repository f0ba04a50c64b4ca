#include <cstdio>
#include <string_view>
#include <vector>

#include "app/tool/RewardCommand.h"
#include "app/tool/RulesCommands.h"
#include "app/tool/SoundsCommand.h"
#include "app/tool/ThrowCommand.h"
#include "app/tool/ToolCommand.h"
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
    std::fprintf(stderr, "usage: sixdice-tool <command> [arguments]\ncommands:\n");
    for (const Command& command : COMMANDS) {
        if (command.run != nullptr) {
            std::fprintf(stderr, "  %.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                         static_cast<int>(command.usage.size()), command.usage.data());
        }
    }
}

}  // namespace
}  // namespace sixdice::tool

int main(int argc, char** argv) {
    using namespace sixdice::tool;
    sixdice::Log::SetMinimumLevel(sixdice::LogLevel::Warning);
    if (argc < 2) {
        PrintUsage();
        return EXIT_USAGE;
    }
    const std::string_view name = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    for (const Command& command : COMMANDS) {
        if (command.name == name && command.run != nullptr) {
            return command.run(CommandArgs(args));
        }
    }
    PrintUsage();
    return EXIT_USAGE;
}
