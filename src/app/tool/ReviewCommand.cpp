/*
 * Turns a recorded game into a review printed as one JSON line: the runner reads the record file,
 * parses it, builds a coach for that record's winning score and points to start, and reviews the
 * game with it.
 */
#include "app/tool/ReviewCommand.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "rules/Coach.h"
#include "rules/ExpertTables.h"
#include "rules/GameRecord.h"
#include "rules/GameReview.h"

namespace sixdice::tool {

CommandRunner AddReviewCommand(CLI::App& command) {
    // Shared because CLI11 writes the option into this string after this function has returned;
    // the copy held by the runner keeps it alive until then.
    auto path = std::make_shared<std::string>();
    command.add_option("RECORD", *path, "a game record file (the game's or sixdice-sim --record's)")
        ->required();
    return [path] {
        const std::optional<std::string> text = FileSystem::Disk().ReadFile(*path);
        if (!text) {
            std::fprintf(stderr, "cannot read %s\n", path->c_str());
            return EXIT_USAGE;
        }
        // The refusal names the fault on stderr.
        Log::SetMinimumLevel(LogLevel::Info);
        const std::optional<GameRecord> record = GameRecord::FromText(*text);
        if (!record) {
            return EXIT_USAGE;
        }
        // A long solve reports its progress on stderr.
        const Coach coach(ExpertTables::For({record->winningScore, record->pointsToStart}));
        Log::SetMinimumLevel(LogLevel::Warning);
        std::cout << ReviewGame(*record, coach).ToJson().dump() << '\n';
        return EXIT_OK;
    };
}

}  // namespace sixdice::tool
