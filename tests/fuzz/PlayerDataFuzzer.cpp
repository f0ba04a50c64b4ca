// The player data file as the game reads it: parse, repair, save, and load what was saved again.
// The repaired record must keep the invariants and survive its own save unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

#include "MemoryFileSystem.h"
#include "platform/core/Log.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<sixdice::DiceCollection> catalogue = [] {
        sixdice::Log::SetSink([](const sixdice::LogRecord&) {});
        return sixdice::DiceCollection::LoadAuthored();
    }();
    sixdice::fuzz::MemoryFileSystem fs;
    sixdice::NullAnalyticsSink sink;
    sixdice::AnalyticsService analytics(sink);
    sixdice::PlayerDataInterface playerData(*catalogue, analytics, fs, "/fuzz");
    fs.files[playerData.DataFilepath()] = std::string(reinterpret_cast<const char*>(data), size);
    const sixdice::PlayerData loaded = playerData.Load(false);
    const sixdice::PlayerCollectedDie defaultEntry = catalogue->DefaultPlayerCollectedDie();
    if (loaded.diceCollection.empty() || loaded.diceCollection.front() != defaultEntry) {
        std::abort();
    }
    std::unordered_set<std::string> ids;
    for (const sixdice::PlayerCollectedDie& entry : loaded.diceCollection) {
        if (!ids.insert(entry.dieId).second || entry.quantity > sixdice::PlayerCollectedDie::MAX_QUANTITY) {
            std::abort();
        }
    }
    if (!playerData.Save(loaded) || playerData.Load(false) != loaded) {
        std::abort();
    }
    return 0;
}
