// The authored data readers: the first byte picks the table, its curves, the dice catalogue or an
// animation curve; the rest is that file's text. A refusal is fine; a crash or undefined behaviour is not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/AnimationCurve.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "progression/DiceCollection.h"
#include "table/TableData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs on the first input only: it silences the log and loads the authored files, which later
    // inputs share unchanged.
    static const auto authored = [] {
        sixdice::Log::SetSink([](const sixdice::LogRecord&) {});
        struct Files {
            nlohmann::json table, curves, rarities, dice;
        } files{*sixdice::AssetFolder::LoadJson("table/table.json"),
                *sixdice::AssetFolder::LoadJson("table/curves.json"),
                *sixdice::AssetFolder::LoadJson("progression/rarities.json"),
                *sixdice::AssetFolder::LoadJson("progression/catalogue.json")};
        return files;
    }();
    // An empty input has no selector byte, and size - 1 below would wrap round.
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    // The remainder picks the reader: a byte of 7 gives 2, the rarities. In cases 0 to 3 the
    // fuzzed file is paired with its authored partner, so only one half of the pair is unusual.
    switch (data[0] % 5) {
        case 0:
            (void)sixdice::TableData::FromJson(json, authored.curves);
            break;
        case 1:
            (void)sixdice::TableData::FromJson(authored.table, json);
            break;
        case 2:
            (void)sixdice::DiceCollection::FromJson(json, authored.dice);
            break;
        case 3:
            (void)sixdice::DiceCollection::FromJson(authored.rarities, json);
            break;
        // Only remainder 4 gets here. The curve is evaluated only if its reader accepted it.
        default: {
            sixdice::AnimationCurve curve;
            if (sixdice::AnimationCurve::FromJson(json, curve)) {
                (void)curve.Evaluate(0.5f);
            }
            break;
        }
    }
    return 0;
}
