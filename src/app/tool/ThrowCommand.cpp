#include "app/tool/ThrowCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "table/TableData.h"
#include "table/TableSimulation.h"

namespace sixdice::tool {

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int MAX_THROWS = 1000000;

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

int Usage() {
    std::fprintf(stderr, "usage: sixdice-tool throw --throws N --seed S [--dice K]  (N 1..%d, K 1..6)\n",
                 MAX_THROWS);
    return EXIT_USAGE;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least `share` of the values at or below it.
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double Round3(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

}  // namespace

int RunThrow(CommandArgs args) {
    int throws = 0;
    int dice = 6;
    std::uint64_t seed = 0;
    bool haveThrows = false;
    bool haveSeed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (i + 1 >= args.size()) {
            return Usage();
        }
        const std::string_view value = args[++i];
        if (flag == "--throws") {
            haveThrows = ParseNumber(value, throws) && throws >= 1 && throws <= MAX_THROWS;
            if (!haveThrows) {
                return Usage();
            }
        } else if (flag == "--seed") {
            haveSeed = ParseNumber(value, seed);
            if (!haveSeed) {
                return Usage();
            }
        } else if (flag == "--dice") {
            if (!ParseNumber(value, dice) || dice < 1 || dice > 6) {
                return Usage();
            }
        } else {
            return Usage();
        }
    }
    if (!haveThrows || !haveSeed) {
        return Usage();
    }

    const std::optional<TableData> data = TableData::Load();
    if (!data) {
        std::fprintf(stderr, "throw: the authored table could not be loaded\n");
        return EXIT_FAILED;
    }
    const std::clock_t cpuStart = std::clock();
    TableSimulation simulation(*data, seed);
    const ThrowStatistics stats = simulation.RunThrows(0, throws, dice);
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
    if (stats.unreported > 0) {
        std::fprintf(stderr, "throw: %d throws were never reported\n", stats.unreported);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace sixdice::tool
