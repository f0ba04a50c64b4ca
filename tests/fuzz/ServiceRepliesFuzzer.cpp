// Every reply body the game reads from its internet services, each reader given the same bytes: the
// match-maker's potential match and status, the relay's create, join and list replies, and the time
// service's day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "match/GameCreator.h"
#include "net/MatchMakerTypes.h"
#include "net/RelayHttpMatchService.h"
#include "net/ServerStatus.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        sixdice::Log::SetSink([](const sixdice::LogRecord&) {});
        return true;
    }();
    (void)quiet;
    static sixdice::ManualClock clock;
    static sixdice::Scene scene(clock);
    static sixdice::GameCreator& creator = scene.CreateEntity("Creator").AddComponent<sixdice::GameCreator>();
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const sixdice::DayOfWeek before = creator.today;
    if (!creator.HandleSundialReply(body) && creator.today != before) {
        std::abort();
    }

    // As the game's HTTP client hands replies on: only a JSON object reaches the readers.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        return 0;
    }
    if (const auto match = sixdice::MatchMakerPotentialMatch::FromJson(reply)) {
        // The log line of a match must never fail.
        (void)match->ToJson().dump();
        (void)match->MatchName();
        (void)match->MatchFull();
        (void)match->MatchReady();
    }
    (void)sixdice::ServerStatusResponse::FromJson(reply);
    if (const auto info = sixdice::ReadRelayMatchInfo(reply, 0)) {
        if (info->endpoint.port == 0) {
            std::abort();
        }
        (void)info->Describe();
    }
    (void)sixdice::ReadRelayMatchList(reply);
    return 0;
}
