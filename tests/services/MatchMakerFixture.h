/*
 * Gives a test its own server on the store under test and one HTTP connection that its players
 * share by reference. Start has to run before Player, which dereferences http_.
 */
#pragma once

#include "services/MatchMakerHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sixdice::testing {

// One sixdice-server per test on the store of the parameter, and a connection to it.
class MatchMakerTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void Start(std::vector<std::string> arguments = {}) {
        server_ = std::make_unique<MatchMakerServer>(GetParam(), std::move(arguments));
        ASSERT_TRUE(server_->Up()) << (server_ ? "" : "no server");
        http_ = std::make_unique<HttpClient>(server_->Port());
    }
    TestPlayer Player(const std::string& id, int version = 1) { return TestPlayer(*http_, id, version); }

    std::unique_ptr<MatchMakerServer> server_;
    // Declared after server_, so it is destroyed first and the connection goes before the server
    // object does.
    std::unique_ptr<HttpClient> http_;
};

// A free seat, sent as {}, and a reply that isn't an object both give an empty string.
inline std::string SeatId(const nlohmann::json& match, const char* seat) {
    return match.is_object() && match[seat].contains("playerId") ? match[seat]["playerId"].get<std::string>()
                                                                 : "";
}

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Memory ? "Memory" : "Redis";
}

}  // namespace sixdice::testing
