/*
 * Measures how dice behave on the authored table: it simulates many throws from one seed and
 * prints the faces, the irregular throws and the settle times as JSON. AddThrowCommand binds the
 * options to a shared block; the runner loads the table, lets TableSimulation do all throws in one
 * call and condenses the returned settle times into percentiles.
 */
#include "app/tool/ThrowCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "table/TableData.h"
#include "table/TableSimulation.h"

namespace sixdice::tool {

namespace {

constexpr int MAX_THROWS = 1000000;

// Takes the values by copy, since it sorts them and the caller passes the same list three times.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least `share` of the values at or below it.
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    // Ranks count from 1, indexes from 0. With 5 values, share 0.5 gives 2.5, rank 3 and index 2;
    // share 1.0 gives rank 5 and index 4, the maximum. The clamp keeps a share of 0 from giving
    // rank 0, whose index would wrap around.
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double Round3(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

struct ThrowArgs {
    int throws = 0;
    int dice = 6;
    std::uint64_t seed = 0;
};

int RunThrow(const ThrowArgs& args) {
    const std::optional<TableData> data = TableData::Load();
    if (!data) {
        std::fprintf(stderr, "throw: the authored table could not be loaded\n");
        return EXIT_FAILED;
    }
    const std::clock_t cpuStart = std::clock();
    TableSimulation simulation(*data, args.seed);
    const ThrowStatistics stats = simulation.RunThrows(0, args.throws, args.dice);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;

    nlohmann::ordered_json out;
    out["throws"] = stats.throws;
    out["dice"] = stats.dice;
    out["faces"] = stats.faces;
    out["unreadable"] = stats.unreadable;
    out["rethrows"] = stats.rethrows;
    out["nudges"] = stats.nudges;
    out["settleSeconds"] = {{"p50", Round3(Percentile(stats.settleSeconds, 0.5))},
                            {"p99", Round3(Percentile(stats.settleSeconds, 0.99))},
                            {"max", Round3(Percentile(stats.settleSeconds, 1.0))}};
    out["simSeconds"] = Round3(stats.simSeconds);
    out["cpuSeconds"] = Round3(cpuSeconds);
    std::printf("%s\n", out.dump().c_str());
    // Checked after printing, so the statistics are still on stdout when the command fails.
    if (stats.unreported > 0) {
        std::fprintf(stderr, "throw: %d throws were never reported\n", stats.unreported);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

CommandRunner AddThrowCommand(CLI::App& command) {
    auto args = std::make_shared<ThrowArgs>();
    command.add_option("--throws", args->throws, "how many throws")
        ->required()
        ->check(CLI::Range(1, MAX_THROWS));
    command.add_option("--seed", args->seed, "the seed of the throws")->required();
    command.add_option("--dice", args->dice, "dice per throw")->check(CLI::Range(1, 6));
    return [args] { return RunThrow(*args); };
}

}  // namespace sixdice::tool
