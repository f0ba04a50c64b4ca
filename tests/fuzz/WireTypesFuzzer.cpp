// The wire decoders of the game's structured values: the first byte picks the type, the rest is read
// as it would arrive; whatever decodes is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "net/WireTypes.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace {

template <class T>
void RoundTrip(std::span<const std::uint8_t> bytes) {
    sixdice::NetReader reader(bytes);
    T value{};
    sixdice::Serialize(reader, value);
    if (!reader.Ok()) {
        return;
    }
    sixdice::NetWriter writer;
    sixdice::Serialize(writer, value);
    sixdice::NetReader again(writer.Bytes());
    T copy{};
    sixdice::Serialize(again, copy);
    if (!again.Ok() || !again.AtEnd()) {
        std::abort();
    }
    sixdice::NetWriter rewritten;
    sixdice::Serialize(rewritten, copy);
    if (rewritten.Bytes().size() != writer.Bytes().size() ||
        !std::equal(writer.Bytes().begin(), writer.Bytes().end(), rewritten.Bytes().begin())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0:
            RoundTrip<sixdice::RewardRateModifiers>(rest);
            break;
        case 1:
            RoundTrip<sixdice::GameOptions>(rest);
            break;
        case 2:
            RoundTrip<sixdice::PlayerPointsStruct>(rest);
            break;
        case 3:
            RoundTrip<sixdice::GameStateStruct>(rest);
            break;
        case 4:
            RoundTrip<sixdice::PlayerCollectedDie>(rest);
            break;
        default:
            RoundTrip<sixdice::PlayerData>(rest);
            break;
    }
    return 0;
}
