/*
 * Supplies small components for the network tests to attach to entities. TestPlayer binds each
 * call id to a handler in its constructor, its public Call methods send under the same ids, and
 * the handlers leave their traces in public members for a test to inspect.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/netfw/NetComponent.h"

namespace sixdice::test {

// A player-like NetComponent with two fields, two commands and a client call.
class TestPlayer : public NetComponent {
public:
    static constexpr std::uint32_t CMD_SET_SCORE = 0x10000001;
    static constexpr std::uint32_t CMD_POKE = 0x10000002;
    static constexpr std::uint32_t RPC_SHOUT = 0x10000003;

    TestPlayer() {
        // The lambda captures nothing and names member functions, not this object, so the table it
        // fills depends on no single instance.
        RegisterRemoteCallsOnce<TestPlayer>("TestPlayer", [](RemoteCallTable<TestPlayer>& calls) {
            calls.Command(CMD_SET_SCORE, "CmdSetScore", &TestPlayer::CmdSetScore);
            calls.Command(CMD_POKE, "CmdPoke", &TestPlayer::CmdPoke);
            calls.ClientCall(RPC_SHOUT, "RpcShout", &TestPlayer::RpcShout);
        });
    }

    // Declaration order sets the bits, score 1 and label 2, and the order on the wire.
    // SyncFieldTest checks both.
    SyncField<int> score{*this};
    SyncField<std::string> label{*this};

    std::vector<std::pair<std::string, bool>> shouts;
    std::vector<Entity*> pokes;
    int localPlayerStarts = 0;

    // The id and the handler must match the pair registered in the constructor.
    void CallCmdSetScore(int value) { SendCommand(CMD_SET_SCORE, &TestPlayer::CmdSetScore, value); }
    void CallCmdPoke(Entity* target) { SendCommand(CMD_POKE, &TestPlayer::CmdPoke, target); }
    void CallRpcShout(const std::string& text, bool loud) {
        SendClientCall(RPC_SHOUT, &TestPlayer::RpcShout, text, loud);
    }

    void OnStartLocalPlayer() override { ++localPlayerStarts; }

private:
    void CmdSetScore(int value) { score.Set(value); }
    // Keeps the pointer as received, without owning the entity or testing for null.
    void CmdPoke(Entity* target) { pokes.push_back(target); }
    void RpcShout(std::string text, bool loud) { shouts.emplace_back(std::move(text), loud); }
};

// A non-player networked thing with fields of several types, and a NetComponent without fields.
class TestThing : public NetComponent {
public:
    SyncField<bool> visible{*this, true};
    SyncField<float> weight{*this, 1.5f};
    SyncField<std::vector<std::string>> tags{*this};
};

class TestMarker : public NetComponent {};

}  // namespace sixdice::test
