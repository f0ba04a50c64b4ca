/*
 * Feeds JSON replies carrying a number that no int can hold, or that is not whole, to the match
 * maker, server status and relay readers. A reply about one thing must be refused as a whole,
 * while a bad entry in a match list is dropped and its neighbours are kept. With builds each bad
 * input from a good object, so that the swapped number is what decides the outcome.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/MatchMakerTypes.h"
#include "net/RelayHttpMatchService.h"
#include "net/ServerStatus.h"
#include "platform/core/Log.h"

namespace sixdice::test {
namespace {

// Numbers no int holds, or that are not whole, once converted unchecked (a float past INT_MAX is
// undefined behaviour) and wrapped around an unsigned 2^32 + 1 into 1.
constexpr const char* kNotAnInt[] = {"2.2e123", "-1e300", "4294967297", "18446744073709551615", "1.5"};

// The number comes in as text and goes through the JSON parser, so it has the type a real reply
// would give it: 4294967297 becomes an integer wider than int, 2.2e123 a double.
nlohmann::json With(const char* object, const char* key, const char* number) {
    nlohmann::json json = nlohmann::json::parse(object);
    json[key] = nlohmann::json::parse(number);
    return json;
}

TEST(ServiceReplies, ANumberNoIntHoldsRefusesTheReply) {
    constexpr const char* kMatch = R"({"_id":"m","serverPlayer":{"playerId":"a"},"status":0})";
    constexpr const char* kCreated = R"({"networkId":"5","address":"h","port":7,"token":"t"})";
    for (const char* number : kNotAnInt) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(MatchMakerPotentialMatch::FromJson(With(kMatch, "status", number)));
        EXPECT_FALSE(MatchMakerPotentialMatch::FromJson(With(kMatch, "netcodeVersion", number)));
        EXPECT_FALSE(ServerStatusResponse::FromJson(With("{}", "activePlayers", number)));
        // This makes {"lastTenMinutes":{"players":n}}, so the check has to reach nested objects
        // too.
        nlohmann::json past = {{"lastTenMinutes", With("{}", "players", number)}};
        EXPECT_FALSE(ServerStatusResponse::FromJson(past));
        EXPECT_FALSE(ReadRelayMatchInfo(With(kCreated, "port", number), 0));
    }
    // The same base objects pass with a good number, which shows that the number alone caused the
    // refusals above. 2147483647 is the largest int and 65535 the largest port, so the limits
    // themselves are accepted.
    ASSERT_TRUE(MatchMakerPotentialMatch::FromJson(With(kMatch, "status", "2")));
    EXPECT_EQ(MatchMakerPotentialMatch::FromJson(With(kMatch, "status", "2"))->status,
              PotentialMatchStatus::Joining);
    ASSERT_TRUE(ServerStatusResponse::FromJson(With("{}", "activePlayers", "2147483647")));
    EXPECT_EQ(ServerStatusResponse::FromJson(With("{}", "activePlayers", "2147483647"))->activePlayers,
              2147483647);
    ASSERT_TRUE(ReadRelayMatchInfo(With(kCreated, "port", "65535"), 0));
    EXPECT_EQ(ReadRelayMatchInfo(With(kCreated, "port", "65535"), 0)->endpoint.port, 65535);
}

TEST(ServiceReplies, AListedMatchWithANumberNoIntHoldsIsSkipped) {
    LogCapture log;
    for (const char* number : kNotAnInt) {
        SCOPED_TRACE(number);
        nlohmann::json list = {
            {"matches",
             {With(R"({"networkId":"1"})", "maxSize", number), With(R"({"networkId":"2"})", "domain", number),
              nlohmann::json::parse(R"({"networkId":"3","maxSize":2})")}}};
        const auto matches = ReadRelayMatchList(list);
        ASSERT_TRUE(matches);
        // Entries 1 and 2 each have one bad field and are dropped; entry 3 stays and the reply as
        // a whole still succeeds.
        ASSERT_EQ(matches->size(), 1u);
        EXPECT_EQ((*matches)[0].networkId, 3u);
        EXPECT_EQ((*matches)[0].maxSize, 2);
    }
    EXPECT_FALSE(ReadRelayMatchList(nlohmann::json::parse(R"({"matches":{}})")));
}

}  // namespace
}  // namespace sixdice::test
