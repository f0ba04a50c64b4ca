/*
 * Encodes a complete game state as one client call and decodes it again, timing the round trip in
 * memory with no transport involved. One writer is reused for all iterations, and a new reader
 * goes over its bytes each time. The reads must follow the order of the writes: message type, call
 * header, state.
 */
#include <benchmark/benchmark.h>

#include "net/WireTypes.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace sixdice {
namespace {

// The whole-state client call that goes out after every roll, pass, decision and bust.
void BM_WholeStateClientCallEncodeDecode(benchmark::State& state) {
    GameStateStruct whole;
    whole.gameOptions = GameOptions::CustomGame(10000, FirstTurn::Random, 350, 1);
    whole.gameOptions.rewardRateModifiers = {150, 200};
    whole.currentPlayerTurn = PlayerType::Opponent;
    whole.playerPoints = {4250, 300, 50};
    whole.opponentPoints = {3900, 0, 0};
    NetWriter writer;
    for (auto _ : state) {
        // Without this each message would be appended to the last, and the size reported at the
        // end would cover all of them.
        writer.Clear();
        Write(writer, MessageType::ClientCall);
        Write(writer, CallHeader{42, 0x14C36728});
        Write(writer, whole);
        NetReader reader(writer.Bytes());
        const auto type = Read<MessageType>(reader);
        const auto header = Read<CallHeader>(reader);
        const auto decoded = Read<GameStateStruct>(reader);
        // Each decoded part is marked as used, so the compiler cannot remove its decoding.
        benchmark::DoNotOptimize(type);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(decoded);
        // Checked once after the last read, which covers the whole message.
        if (!reader.Ok()) {
            state.SkipWithError("decode failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(writer.Size());
}
BENCHMARK(BM_WholeStateClientCallEncodeDecode);

}  // namespace
}  // namespace sixdice
