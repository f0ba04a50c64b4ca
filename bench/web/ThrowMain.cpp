// The table's throws alone, for comparing the WebAssembly build's physics with the native one: the same
// seed and count as `sixdice-tool throw`, the same JSON (faces thrown and CPU seconds). Runs under node.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "table/TableData.h"
#include "table/TableSimulation.h"

using namespace sixdice;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sixdice-throw-wasm THROWS SEED\n");
        return 2;
    }
    const int throws = std::atoi(argv[1]);
    const auto seed = static_cast<std::uint64_t>(std::strtoull(argv[2], nullptr, 10));
    const std::optional<TableData> data = TableData::Load();
    if (!data || throws < 1) {
        std::fprintf(stderr, "sixdice-throw-wasm: no table data, or no throws asked for\n");
        return 1;
    }
    const std::clock_t cpuStart = std::clock();
    TableSimulation simulation(*data, seed);
    const ThrowStatistics stats = simulation.RunThrows(0, throws, 6);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    nlohmann::ordered_json out;
    out["throws"] = stats.throws;
    out["faces"] = stats.faces;
    out["unreadable"] = stats.unreadable;
    out["rethrows"] = stats.rethrows;
    out["simSeconds"] = stats.simSeconds;
    out["cpuSeconds"] = cpuSeconds;
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
