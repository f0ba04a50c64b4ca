// The memory store on a clock of the test's own, for expiry orders that real time makes hard to hit.
#include "matchmaker/MemoryMatchStore.h"

#include <gtest/gtest.h>

namespace sixdice::services {
namespace {

using namespace std::chrono_literals;

class MemoryMatchStoreTest : public ::testing::Test {
protected:
    void Make(std::chrono::milliseconds claimExpiry) {
        MatchStoreOptions options;
        options.expiry = 10s;
        options.claimExpiry = claimExpiry;
        options.maxRecords = 100000;
        store_ = std::make_unique<MemoryMatchStore>(options, [this] { return nowMs_; });
    }
    StoreReply CheckIn(PlayerCredentials& player) {
        StoreReply reply;
        store_->CheckIn(player, 1, [&](StoreReply r) { reply = std::move(r); });
        if (!reply.newPlayerSecret.empty()) {
            player.secret = reply.newPlayerSecret;
        }
        return reply;
    }
    void Advance(std::chrono::milliseconds by) { nowMs_ += by.count(); }
    StoreHoldings Held() { return store_->Holdings().value(); }

    std::int64_t nowMs_ = 1'800'000'000'000;
    std::unique_ptr<MemoryMatchStore> store_;
};

// P waits alone, Q joins, P expires and is swept, Q expires and checks in again before the sweep: no
// match may stay behind once both are gone, whether Q's id was still claimed or had to be claimed anew.
TEST_F(MemoryMatchStoreTest, NoMatchOutlivesItsPlayersWhateverOrderTheyExpireIn) {
    for (const auto claim : {std::chrono::milliseconds(10s), std::chrono::milliseconds(1h)}) {
        SCOPED_TRACE(claim.count());
        Make(claim);
        PlayerCredentials p{"P", ""}, q{"Q", ""};
        CheckIn(p);
        Advance(1s);
        ASSERT_EQ(CheckIn(q).match.client.playerId, "Q");
        Advance(9500ms);
        store_->Sweep();
        Advance(2s);
        const StoreReply back = CheckIn(q);
        ASSERT_EQ(back.outcome, StoreOutcome::Ok);
        EXPECT_EQ(back.match.server.playerId, "Q") << "Q waits alone again";
        Advance(claim + 11s);
        store_->Sweep();
        const StoreHoldings held = Held();
        EXPECT_EQ(held.players, 0);
        EXPECT_EQ(held.matches, 0);
        EXPECT_EQ(held.claims, 0);
    }
}

TEST_F(MemoryMatchStoreTest, AStatusLooksUpNoRecordHoweverManyAreHeld) {
    Make(1h);
    for (const int players : {10, 5000}) {
        for (int i = 0; i < players; ++i) {
            PlayerCredentials player{"held-" + std::to_string(players) + "-" + std::to_string(i), ""};
            CheckIn(player);
        }
        const std::uint64_t before = store_->RecordsLookedUp();
        StoreStatus status;
        store_->Status([&](StoreStatus s) { status = s; });
        EXPECT_EQ(store_->RecordsLookedUp(), before) << players << " held";
        EXPECT_GE(status.activePlayers, players);
    }
}

TEST_F(MemoryMatchStoreTest, ExpiredPlayersAreSweptAFewAtATimeByTheRequestsThemselves) {
    Make(10s);
    for (int i = 0; i < 100; ++i) {
        PlayerCredentials player{"gone-" + std::to_string(i), ""};
        CheckIn(player);
    }
    Advance(11s);
    PlayerCredentials active{"active", ""};
    for (int i = 0; i < 200; ++i) {
        CheckIn(active);
    }
    EXPECT_EQ(Held().players, 1) << "without waiting for the timer's sweep";
    EXPECT_EQ(Held().matches, 1);
}

}  // namespace
}  // namespace sixdice::services
