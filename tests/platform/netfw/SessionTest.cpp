/*
 * Plays host and client sessions over an in-memory network, so tests move time by a set number of
 * frames and no real waiting is needed. A Peer stands for one process, with its own clock, scene
 * and manager; the fixture's Tick runs the host's scene and then the remote's, which is what
 * carries messages across. The tests follow a session from joining and spawning through field
 * updates, commands and client calls to leaving. Others hand cut, altered or random messages
 * straight to HandleMessage, or catch real ones with a raw peer, and check that the state on both
 * ends holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestNetComponents.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/MemoryTransport.h"
#include "platform/netfw/NetMessages.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkManager.h"

namespace sixdice {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TestMarker;
using test::TestPlayer;
using test::TestThing;

// Names a place on the in-memory network, so no real port is opened. The taken-port test spells
// the number out in the text it expects, so the two must change together.
constexpr int PORT = 7777;

// Records the session events the game's manager turns into Signals.
class RecordingManager : public NetworkManager {
public:
    std::vector<std::string> events;

    void OnStartClient(NetworkClient& client) override {
        NetworkManager::OnStartClient(client);
        events.push_back("start client");
    }
    // The base runs first; the text then gives the id and how many connections the server has at
    // that moment, as in "server connect 1 of 2".
    void OnServerConnect(NetworkConnection& connection) override {
        NetworkManager::OnServerConnect(connection);
        events.push_back("server connect " + std::to_string(connection.ConnectionId()) + " of " +
                         std::to_string(Server()->Connections().size()));
    }
    void OnServerDisconnect(NetworkConnection& connection) override {
        NetworkManager::OnServerDisconnect(connection);
        events.push_back("server disconnect " + std::to_string(connection.ConnectionId()));
    }
    void OnClientDisconnect(NetworkConnection& connection) override {
        // Recorded before the base call, which goes on to stop the client. Tests compare the whole
        // list and expect "client disconnect" ahead of "stop client".
        events.push_back("client disconnect");
        NetworkManager::OnClientDisconnect(connection);
    }
    void OnStopClient() override { events.push_back("stop client"); }

    // As the game's manager does: the player's side is set before it is added and spawned.
    bool labelPlayers = false;
    void OnServerAddPlayer(NetworkConnection& connection, int playerControllerId) override {
        if (!labelPlayers) {
            NetworkManager::OnServerAddPlayer(connection, playerControllerId);
            return;
        }
        // Makes the entity, sets its label and only then adds it, for example "1/0" for connection
        // 1 and controller 0. With the label set first, it is part of the spawn and leaves no
        // dirty field behind. The template id must be registered, as the result is used unchecked.
        Entity& player = *Instantiate(playerTemplateId);
        player.GetComponent<TestPlayer>()->label.Set(std::to_string(connection.ConnectionId()) + "/" +
                                                     std::to_string(playerControllerId));
        Server()->AddPlayerForConnection(connection, player, playerControllerId);
    }
    void OnStopHost() override { events.push_back("stop host"); }
};

// One process of a session: its own clock, scene and manager, on a shared in-memory network.
struct Peer {
    explicit Peer(MemoryNetwork& network) {
        // Holds the network by reference, so the network must outlive the peer. Peers on the same
        // network can reach each other, and peers on different ones cannot.
        manager.transportFactory = [&network] { return std::make_unique<MemoryTransport>(network); };
        manager.networkPort = PORT;
        manager.playerTemplateId = "Player";
        // Each refusal is looked at one by one here: none is folded into a count, no peer dropped.
        manager.peerLimits = {.errorsLoggedPerWindow = std::numeric_limits<int>::max(),
                              .errorsBeforeDrop = std::numeric_limits<int>::max()};
        EntityTemplate player;
        player.name = "Player";
        player.tag = "NetworkPlayer";
        player.components.push_back([](Entity& e) { e.AddComponent<TestPlayer>(); });
        manager.SpawnTemplates().Register("Player", player);
        EntityTemplate thing;
        thing.name = "Thing";
        thing.components.push_back([](Entity& e) { e.AddComponent<TestThing>(); });
        // A second component, which lets a test see that a copy is built from the whole template.
        thing.components.push_back([](Entity& e) { e.AddComponent<TestMarker>(); });
        manager.SpawnTemplates().Register("Thing", thing);
        EntityTemplate pair;
        pair.name = "Pair";
        // Two networked components on one entity, for the test that removes one of them on the
        // host. The template has no tag, so Players does not list it.
        pair.components.push_back([](Entity& e) { e.AddComponent<TestPlayer>(); });
        pair.components.push_back([](Entity& e) { e.AddComponent<TestThing>(); });
        manager.SpawnTemplates().Register("Pair", pair);
        // Starts as a copy of the player template, tag and TestPlayer included. The added step
        // runs after the copied one and relies on the entity having its NetworkIdentity by then.
        EntityTemplate selfDriven = player;
        selfDriven.components.push_back(
            [](Entity& e) { e.GetComponent<NetworkIdentity>()->localPlayerAuthority = true; });
        manager.SpawnTemplates().Register("SelfDrivenPlayer", selfDriven);
    }

    std::vector<TestPlayer*> Players() const {
        std::vector<TestPlayer*> players;
        // Goes by the tag, so an entity that has a TestPlayer but no tag is left out.
        for (Entity* entity : scene.FindAllWithTag("NetworkPlayer")) {
            players.push_back(entity->GetComponent<TestPlayer>());
        }
        return players;
    }

    TestPlayer* LocalPlayer() const {
        for (TestPlayer* player : Players()) {
            if (player->IsLocalPlayer()) {
                return player;
            }
        }
        // No local player is a normal answer, as before joining has finished.
        return nullptr;
    }

    std::vector<TestThing*> Things() const {
        std::vector<TestThing*> things;
        for (const auto& entity : scene.Entities()) {
            // An entity marked as destroyed can still be in the scene's list, so it is passed over
            // to keep the count true.
            if (!entity->IsDestroyed()) {
                if (auto* thing = entity->GetComponent<TestThing>()) {
                    things.push_back(thing);
                }
            }
        }
        return things;
    }

    ManualClock clock{1.0 / 60.0};
    Scene scene{clock};
    // Built last because it lives on an entity of the scene, which in turn needs the clock.
    RecordingManager& manager = scene.CreateEntity("Network").AddComponent<RecordingManager>();
};

class SessionTest : public ::testing::Test {
protected:
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The host goes first, so what the remote sends in its tick is handled by the host in
            // the next frame at the earliest. Tests that wait for an answer therefore tick more
            // than once.
            host.scene.Tick();
            remote.scene.Tick();
        }
    }

    // Host up with its local player, remote client joined with its own.
    void StartBoth() {
        // The host has to listen before the client starts, as a client with nobody to reach stops
        // by itself.
        ASSERT_NE(host.manager.StartHost(), nullptr);
        ASSERT_NE(remote.manager.StartClient(), nullptr);
        // Four frames cover connecting, the hello and the spawning of both players on the client.
        Tick(4);
    }

    TestThing& SpawnThing() {
        Entity* entity = host.manager.Instantiate("Thing");
        EXPECT_NE(entity, nullptr);
        // The server knows the thing when this returns, but clients hear of it only in later
        // ticks, so callers tick before they look for a copy.
        EXPECT_TRUE(host.manager.Server()->Spawn(*entity));
        return *entity->GetComponent<TestThing>();
    }

    TestPlayer* HostPlayerOf(int connectionId) const {
        NetworkConnection* connection = host.manager.Server()->FindConnection(connectionId);
        // Null both for an unknown connection and for one without a first player. Ids go up from
        // 0, the host's own client.
        Entity* entity = connection != nullptr ? connection->PlayerFor(0) : nullptr;
        return entity != nullptr ? entity->GetComponent<TestPlayer>() : nullptr;
    }

    // The remote client's copy of the host's entity with the same network id.
    template <class T>
    T* RemoteCopy(const NetComponent& onHost) const {
        // The client must be running; the result is null until the spawn has been handled.
        Entity* entity = remote.manager.Client()->FindByNetId(onHost.NetId());
        return entity != nullptr ? entity->GetComponent<T>() : nullptr;
    }

    // Declared before the peers, so it is built before them and destroyed after them, as their
    // transports refer to it.
    MemoryNetwork network;
    Peer host{network};
    Peer remote{network};
};

TEST_F(SessionTest, HostComesUpWithItsLocalClientOverLoopback) {
    NetworkClient* client = host.manager.StartHost();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->IsHostClient());
    EXPECT_TRUE(host.manager.IsNetworkActive());
    Tick(3);

    const auto connections = host.manager.Server()->Connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0]->ConnectionId(), 0);
    // Ready means that the hello has been heard, which for the local client also takes ticks.
    EXPECT_TRUE(connections[0]->IsReady());

    ASSERT_EQ(host.Players().size(), 1u);
    TestPlayer& player = *host.Players()[0];
    NetworkIdentity& identity = *player.Identity();
    EXPECT_NE(identity.NetId(), 0u);
    // One object plays both parts here: the host's client uses the server's entity, so the player
    // is server and client at the same time.
    EXPECT_TRUE(player.IsServer());
    EXPECT_TRUE(player.IsClient());
    EXPECT_TRUE(player.IsLocalPlayer());
    EXPECT_TRUE(player.HasAuthority());
    EXPECT_EQ(identity.PlayerControllerId(), 0);
    EXPECT_EQ(identity.ConnectionToClient(), connections[0]);
    // The start as local player ran once, although the entity was met first as the server's and
    // then as the client's.
    EXPECT_EQ(player.localPlayerStarts, 1);

    // Spawned things become known to the host's own client too, without a copy.
    TestThing& thing = SpawnThing();
    // Spawn tells only the server side at once. The host's own client hears of it through a
    // message, so the thing turns into a client object after ticks.
    EXPECT_FALSE(thing.IsClient());
    Tick(2);
    EXPECT_TRUE(thing.IsClient());
    EXPECT_TRUE(thing.HasAuthority());
    EXPECT_FALSE(thing.IsLocalPlayer());
    // The id leads to the very same entity, and the scene still holds a single thing.
    EXPECT_EQ(client->FindByNetId(thing.NetId()), &thing.GetEntity());
    EXPECT_EQ(host.Things().size(), 1u);
    EXPECT_EQ(host.manager.events, (std::vector<std::string>{"server connect 0 of 1", "start client"}));
}

TEST_F(SessionTest, HostCommandRunsAtOnceAndClientCallReachesTheHostsOwnClient) {
    ASSERT_NE(host.manager.StartHost(), nullptr);
    Tick(3);
    TestPlayer& player = *host.LocalPlayer();

    player.CallCmdSetScore(12);
    // No tick lies between call and check: on the host a command is a direct call, not a message.
    EXPECT_EQ(player.score.Get(), 12);

    player.CallRpcShout("hello", true);
    EXPECT_TRUE(player.shouts.empty());  // it goes through the local client, as bytes
    Tick(2);
    EXPECT_EQ(player.shouts, (std::vector<std::pair<std::string, bool>>{{"hello", true}}));
}

TEST_F(SessionTest, SecondLocalPlayerJoinsUnderItsControllerId) {
    NetworkClient* client = host.manager.StartHost();
    Tick(3);
    // Only asks for the player; the server creates it when it handles the message.
    client->AddPlayer(1);
    Tick(3);
    NetworkConnection& local = *host.manager.Server()->LocalConnection();
    ASSERT_NE(local.PlayerFor(1), nullptr);
    const NetworkIdentity& second = *local.PlayerFor(1)->GetComponent<NetworkIdentity>();
    EXPECT_EQ(second.PlayerControllerId(), 1);
    // Local player means belonging to this process's client, so a second controller's player is
    // local too.
    EXPECT_TRUE(second.IsLocalPlayer());
    EXPECT_EQ(host.Players().size(), 2u);
}

TEST_F(SessionTest, RemoteClientReceivesSpawnsAndInitialState) {
    ASSERT_NE(host.manager.StartHost(), nullptr);
    Tick(3);
    TestThing& early = SpawnThing();
    // Changed after the spawn but before the client joins, so the client must be sent the state as
    // it is now, not as it was at spawning.
    early.visible.Set(false);
    early.tags.Set({"a", "b"});
    host.LocalPlayer()->label.Set("host");

    ASSERT_NE(remote.manager.StartClient(), nullptr);
    Tick(4);

    const auto connections = host.manager.Server()->Connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(host.manager.events.back(), "server connect 1 of 2");
    EXPECT_EQ(connections[1]->ConnectionId(), 1);
    EXPECT_TRUE(connections[1]->IsReady());

    TestThing* copy = RemoteCopy<TestThing>(early);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->visible.Get());
    // Never set in this test, so both ends show the starting value.
    EXPECT_EQ(copy->weight.Get(), 1.5f);
    EXPECT_EQ(copy->tags.Get(), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(copy->GetEntity().GetComponent<TestMarker>(), nullptr);
    EXPECT_FALSE(copy->IsServer());
    EXPECT_TRUE(copy->IsClient());
    EXPECT_FALSE(copy->HasAuthority());

    // Both players exist on both ends; each end's local player is its own.
    ASSERT_EQ(host.Players().size(), 2u);
    ASSERT_EQ(remote.Players().size(), 2u);
    TestPlayer* remoteOwn = remote.LocalPlayer();
    ASSERT_NE(remoteOwn, nullptr);
    // The same network id on both ends shows that the client took as its own the player the host
    // made for connection 1.
    EXPECT_EQ(remoteOwn->NetId(), HostPlayerOf(1)->NetId());
    EXPECT_EQ(remoteOwn->localPlayerStarts, 1);
    TestPlayer* hostPlayerCopy = RemoteCopy<TestPlayer>(*HostPlayerOf(0));
    ASSERT_NE(hostPlayerCopy, nullptr);
    EXPECT_FALSE(hostPlayerCopy->IsLocalPlayer());
    EXPECT_EQ(hostPlayerCopy->label.Get(), "host");
    EXPECT_FALSE(HostPlayerOf(1)->IsLocalPlayer());

    // Spawned after the client joined: arrives too.
    TestThing& late = SpawnThing();
    // Set after Spawn but before the next tick. The test checks only that the client ends with 3,
    // not which message brings it.
    late.weight.Set(3.0f);
    Tick(2);
    ASSERT_NE(RemoteCopy<TestThing>(late), nullptr);
    EXPECT_EQ(RemoteCopy<TestThing>(late)->weight.Get(), 3.0f);
}

TEST_F(SessionTest, PlayerFieldsSetBeforeAddingArriveWithTheSpawn) {
    host.manager.labelPlayers = true;
    StartBoth();
    EXPECT_EQ(HostPlayerOf(0)->label.Get(), "0/0");
    EXPECT_EQ(HostPlayerOf(1)->label.Get(), "1/0");
    // The label went out with the spawn, so it must not be left waiting to be sent again.
    EXPECT_EQ(HostPlayerOf(1)->DirtyBits(), 0u);
    EXPECT_EQ(remote.LocalPlayer()->label.Get(), "1/0");
    EXPECT_EQ(RemoteCopy<TestPlayer>(*HostPlayerOf(0))->label.Get(), "0/0");
}

TEST_F(SessionTest, DirtyFieldsReachTheRemoteClient) {
    StartBoth();
    TestThing& thing = SpawnThing();
    Tick(2);
    TestThing& copy = *RemoteCopy<TestThing>(thing);

    thing.weight.Set(7.25f);
    Tick(2);
    EXPECT_EQ(copy.weight.Get(), 7.25f);
    // Only the weight was sent, so the other field keeps its value.
    EXPECT_TRUE(copy.visible.Get());
    // Sending clears the dirty bits; if they stayed set, the field would be sent again.
    EXPECT_EQ(thing.DirtyBits(), 0u);

    // A client's own assignment is local and is overwritten by the host's next value.
    copy.visible.Set(false);
    // Goes away and back, so the field counts as changed although it ends on the value it had. The
    // resulting update replaces the false that the client gave itself.
    thing.visible.Set(false);
    thing.visible.Set(true);
    Tick(2);
    EXPECT_TRUE(copy.visible.Get());
}

TEST_F(SessionTest, FieldsStillLandRightAfterTheHostRemovesAComponent) {
    StartBoth();
    Entity& pair = *host.manager.Instantiate("Pair");
    ASSERT_TRUE(host.manager.Server()->Spawn(pair));
    Tick(2);
    // As game setup does with the computer's human interface: gone on the host, kept on clients.
    host.scene.Destroy(*pair.GetComponent<TestPlayer>());
    // Lets the removal be carried out before the next field changes, so the update is made with
    // one component fewer.
    Tick();
    // The thing was the second networked component and is now the only one on the host, while the
    // client still has both. Counting positions on each side by itself would put this weight on
    // the wrong component.
    pair.GetComponent<TestThing>()->weight.Set(4.0f);
    LogCapture log;
    Tick(2);
    Entity& copy = *remote.manager.Client()->FindByNetId(pair.GetComponent<NetworkIdentity>()->NetId());
    EXPECT_EQ(copy.GetComponent<TestThing>()->weight.Get(), 4.0f);
    EXPECT_EQ(copy.GetComponent<TestPlayer>()->score.Get(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // A client joining later gets the state of what is left.
    Peer late(network);
    ASSERT_NE(late.manager.StartClient(), nullptr);
    // The late peer is not part of the fixture's Tick, so it is ticked by hand after the other
    // two.
    for (int i = 0; i < 4; ++i) {
        Tick();
        late.scene.Tick();
    }
    Entity* lateCopy = late.manager.Client()->FindByNetId(pair.GetComponent<NetworkIdentity>()->NetId());
    ASSERT_NE(lateCopy, nullptr);
    // The late client builds both components from its template, but is sent state only for the one
    // the host still has.
    EXPECT_EQ(lateCopy->GetComponent<TestThing>()->weight.Get(), 4.0f);
}

TEST_F(SessionTest, LocalPlayerAuthorityGoesToTheOwningClient) {
    host.manager.playerTemplateId = "SelfDrivenPlayer";
    StartBoth();
    EXPECT_TRUE(HostPlayerOf(0)->HasAuthority());
    // The host gives up authority over the remote's player even though it is the server, because
    // the template hands it to the owner. Its own player stays with it, as there the owner is the
    // host itself.
    EXPECT_FALSE(HostPlayerOf(1)->HasAuthority());
    EXPECT_TRUE(remote.LocalPlayer()->HasAuthority());
    EXPECT_FALSE(RemoteCopy<TestPlayer>(*HostPlayerOf(0))->HasAuthority());
}

TEST_F(SessionTest, ClientCallReachesEveryClientInOrder) {
    StartBoth();
    TestPlayer& hostPlayer = *HostPlayerOf(0);
    hostPlayer.CallRpcShout("one", false);
    // 300 characters do not fit a length of one byte, so this also tests the longer form.
    hostPlayer.CallRpcShout(std::string(300, 'x'), true);
    Tick(3);
    const std::vector<std::pair<std::string, bool>> expected = {{"one", false},
                                                                {std::string(300, 'x'), true}};
    // The host's client gets the calls through its loopback, so both sides must hold the same list
    // in the same order.
    EXPECT_EQ(hostPlayer.shouts, expected);
    EXPECT_EQ(RemoteCopy<TestPlayer>(hostPlayer)->shouts, expected);
}

TEST_F(SessionTest, OwnersCommandRunsOnTheHostAndItsResultComesBack) {
    StartBoth();
    TestPlayer& own = *remote.LocalPlayer();
    own.CallCmdSetScore(-40);
    // The command does nothing on the client itself; its score moves only when the host's value
    // comes back.
    EXPECT_EQ(own.score.Get(), 0);
    // The remote sends after the host has ticked, so the host runs the command one frame later and
    // the new score follows after that.
    Tick(3);
    EXPECT_EQ(HostPlayerOf(1)->score.Get(), -40);
    EXPECT_EQ(own.score.Get(), -40);
}

TEST_F(SessionTest, CommandFromAConnectionThatDoesNotOwnTheEntityIsRefused) {
    StartBoth();
    TestPlayer& hostPlayer = *HostPlayerOf(0);
    TestPlayer& copyOfHostPlayer = *RemoteCopy<TestPlayer>(hostPlayer);
    LogCapture log;
    // The remote holds a copy of the host's player but does not own it. It is the host that
    // refuses the command, naming the sender and the entity.
    copyOfHostPlayer.CallCmdSetScore(99);
    Tick(3);
    EXPECT_EQ(hostPlayer.score.Get(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Refused command CmdSetScore from connection 1: it does not own net id " +
                                 std::to_string(hostPlayer.NetId())));
}

TEST_F(SessionTest, EntityReferencesResolveToEachSidesCopy) {
    StartBoth();
    TestThing& thing = SpawnThing();
    Tick(2);
    TestPlayer& own = *remote.LocalPlayer();
    // A pointer means nothing to another process, so the entity crosses as its network id and is
    // looked up again on the host. A null crosses as no entity.
    own.CallCmdPoke(&RemoteCopy<TestThing>(thing)->GetEntity());
    own.CallCmdPoke(nullptr);
    Tick(3);
    EXPECT_EQ(HostPlayerOf(1)->pokes, (std::vector<Entity*>{&thing.GetEntity(), nullptr}));
}

TEST_F(SessionTest, EntityReferenceToAnUnknownIdArrivesAsNoEntity) {
    StartBoth();
    TestPlayer& hostCopy = *HostPlayerOf(1);
    // Built by hand in the order a command is read: type, then entity and call, then the argument,
    // which for an entity is its packed id.
    NetWriter writer;
    Write(writer, MessageType::Command);
    Write(writer, CallHeader{hostCopy.NetId(), TestPlayer::CMD_POKE});
    writer.WritePacked(4242);  // no entity has it
    // Goes straight to the handler, past packets and framing, so the effect can be checked without
    // a tick.
    host.manager.Server()->HandleMessage(*host.manager.Server()->FindConnection(1), writer.Bytes());
    // The call still runs, with a null argument, so the handler of a command must be ready for
    // one.
    EXPECT_EQ(hostCopy.pokes, (std::vector<Entity*>{nullptr}));
}

TEST_F(SessionTest, SendingGuardsLogTheirTexts) {
    StartBoth();
    LogCapture log;
    // A client call sent from a client.
    remote.LocalPlayer()->CallRpcShout("x", false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC Function RpcShout called on client."));

    // A command where no client runs: a server without one.
    MemoryNetwork otherNetwork;
    Peer serverOnly(otherNetwork);
    // A server with no client of its own, unlike StartHost, so there is nobody in this process to
    // send a command.
    ASSERT_TRUE(serverOnly.manager.StartServer());
    Entity& entity = *serverOnly.manager.Instantiate("Player");
    ASSERT_TRUE(serverOnly.manager.Server()->Spawn(entity));
    entity.GetComponent<TestPlayer>()->CallCmdSetScore(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Command function CmdSetScore called on server."));
    // The refused command must not run on the server directly either.
    EXPECT_EQ(entity.GetComponent<TestPlayer>()->score.Get(), 0);
}

TEST_F(SessionTest, ReceivingGuardsLogTheirTextsAndReadNothing) {
    StartBoth();
    LogCapture log;
    TestPlayer& hostCopy = *HostPlayerOf(1);

    // A complete and well-formed call, so the only thing wrong with it is its direction.
    NetWriter rpcToServer;
    Write(rpcToServer, MessageType::ClientCall);
    Write(rpcToServer, CallHeader{hostCopy.NetId(), TestPlayer::RPC_SHOUT});
    Write(rpcToServer, std::string("sneaky"));
    Write(rpcToServer, true);
    host.manager.Server()->HandleMessage(*host.manager.Server()->FindConnection(1), rpcToServer.Bytes());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC RpcShout called on server."));
    EXPECT_TRUE(hostCopy.shouts.empty());

    TestPlayer& own = *remote.LocalPlayer();
    NetWriter commandToClient;
    Write(commandToClient, MessageType::Command);
    Write(commandToClient, CallHeader{own.NetId(), TestPlayer::CMD_SET_SCORE});
    Write(commandToClient, 5);
    // The same check the other way round: the client is handed a command, which belongs on the
    // server.
    remote.manager.Client()->HandleMessage(commandToClient.Bytes());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Command CmdSetScore called on client."));
    EXPECT_EQ(own.score.Get(), 0);

    // The registry's own guard, for a target on the wrong side.
    const RemoteCallInfo& call = *RemoteCallRegistry::Instance().Find(TestPlayer::CMD_SET_SCORE);
    // An empty message, so reading even one argument would fail. Receive has to refuse on the
    // target's side alone, before it reads.
    NetReader noArguments(Bytes{});
    EXPECT_FALSE(RemoteCallRegistry::Instance().Receive(call, own, noArguments));
    // One error for each of the three refusals and no read error on top of them.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST_F(SessionTest, ClassesRegisterTheirChannel) {
    host.scene.CreateEntity("e").AddComponent<TestPlayer>();
    EXPECT_EQ(RemoteCallRegistry::Instance().ClassChannel("TestPlayer"), 0);
    // An unknown class gives no value, and an unknown call id below comes back as hex text, so it
    // can still be named in a log line.
    EXPECT_EQ(RemoteCallRegistry::Instance().ClassChannel("Nobody"), std::nullopt);
    EXPECT_EQ(RemoteCallRegistry::Instance().NameOf(TestPlayer::CMD_POKE), "CmdPoke");
    EXPECT_EQ(RemoteCallRegistry::Instance().NameOf(0xDEADBEEF), "0xDEADBEEF");
}

TEST_F(SessionTest, TruncatedMessagesAreDroppedWithALogAndChangeNothing) {
    StartBoth();
    TestThing& thing = SpawnThing();
    Tick(2);
    TestPlayer& hostCopy = *HostPlayerOf(1);
    NetworkConnection& sender = *host.manager.Server()->FindConnection(1);

    NetWriter command;
    Write(command, MessageType::Command);
    Write(command, CallHeader{hostCopy.NetId(), TestPlayer::CMD_SET_SCORE});
    // 300 needs more than one byte, so some cuts fall inside the number and not only between
    // parts.
    Write(command, 300);
    // Tries each length from nothing up to one byte short of the whole. A cut message must cost
    // exactly one error, with no second one caused by reading on.
    for (std::size_t length = 0; length < command.Size(); ++length) {
        // A new capture for each cut, so the count belongs to this length alone.
        LogCapture log;
        host.manager.Server()->HandleMessage(sender, std::span(command.Bytes()).first(length));
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "command cut at " << length;
    }
    EXPECT_EQ(hostCopy.score.Get(), 0);

    TestThing& copy = *RemoteCopy<TestThing>(thing);
    NetWriter update;
    Write(update, MessageType::Update);
    Write(update, UpdateHeader{thing.NetId(), 1u});
    // Bits 1 and 2 are set, and the two values follow in that order: the weight, then the tags.
    update.WritePacked(0b110);
    Write(update, 9.0f);
    Write(update, std::vector<std::string>{"late"});
    for (std::size_t length = 0; length < update.Size(); ++length) {
        LogCapture log;
        remote.manager.Client()->HandleMessage(std::span(update.Bytes()).first(length));
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "update cut at " << length;
    }
    // The weight comes before the tags, so many of the cuts hold a complete weight. It must still
    // be 1.5, which means that fields are taken over only when the whole update has been read.
    EXPECT_EQ(copy.weight.Get(), 1.5f);
    EXPECT_TRUE(copy.tags.Get().empty());
    // The uncut message works, so it was the cutting that made the others fail.
    remote.manager.Client()->HandleMessage(update.Bytes());
    EXPECT_EQ(copy.weight.Get(), 9.0f);
}

// The messages the host sends a newly ready client, caught by a raw peer on the same network.
std::vector<Bytes> CaptureHostMessagesToANewClient(MemoryNetwork& network,
                                                   const std::function<void()>& tick) {
    // A bare transport with no manager, so that what the host sends can be read as bytes.
    MemoryTransport spy(network);
    EXPECT_TRUE(spy.Connect("localhost", PORT).has_value());
    tick();
    TransportEvent event;
    PeerId hostPeer = 0;
    while (spy.Poll(event)) {
        // The host's peer id is learnt from the events that the connection brings; sending needs
        // it.
        hostPeer = event.peer;
    }
    // The host sends its spawns only to a client that is ready, so the spy has to say so itself.
    NetWriter ready;
    Write(ready, MessageType::Ready);
    NetWriter framed;
    // A packet carries each message behind its packed length, so even this short one is framed by
    // hand.
    framed.WritePacked(static_cast<std::uint32_t>(ready.Size()));
    framed.WriteBytes(ready.Bytes());
    spy.Send(hostPeer, framed.Bytes(), Channel::Reliable);
    tick();
    tick();
    std::vector<Bytes> messages;
    while (spy.Poll(event)) {
        if (event.kind == TransportEvent::Kind::Data) {
            // One packet can hold several messages. Each is passed as a view into the event's
            // bytes, so it is copied before the next poll replaces them.
            NetworkConnection::SplitPacket(event.bytes, [&](std::span<const std::uint8_t> message) {
                messages.emplace_back(message.begin(), message.end());
            });
        }
    }
    return messages;
}

TEST_F(SessionTest, TruncatedSpawnCreatesNothing) {
    StartBoth();
    TestThing& thing = SpawnThing();
    // Gives the spawn a list of strings, which adds more places where a cut can fall.
    thing.tags.Set({"x"});
    Bytes spawnOfThing;
    for (const Bytes& message : CaptureHostMessagesToANewClient(network, [this] { Tick(); })) {
        NetReader reader(message);
        // The type is read first, and the header only if it is a spawn; reading it from another
        // message would misread that message's content.
        if (Read<MessageType>(reader) == MessageType::Spawn &&
            Read<SpawnHeader>(reader).netId == thing.NetId()) {
            spawnOfThing = message;
        }
    }
    ASSERT_FALSE(spawnOfThing.empty());

    // A fresh client that has not seen the thing yet.
    MemoryNetwork otherNetwork;
    // Supplies only the scene and the templates. Its manager is not started, and messages go to a
    // separate client by hand.
    Peer fresh(otherNetwork);
    NetworkClient client(fresh.scene, fresh.manager.SpawnTemplates(), {});
    for (std::size_t length = 0; length < spawnOfThing.size(); ++length) {
        LogCapture log;
        client.HandleMessage(std::span(spawnOfThing).first(length));
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "spawn cut at " << length;
        // Lets the scene carry out what is pending, so a half-built entity would show up or be
        // cleared away before the check.
        fresh.scene.Tick();
        EXPECT_TRUE(fresh.Things().empty()) << "spawn cut at " << length;
        EXPECT_TRUE(client.Objects().empty());
    }
    // The full message comes last, to the same client, so the failed attempts must not have
    // blocked that id.
    client.HandleMessage(spawnOfThing);
    ASSERT_EQ(fresh.Things().size(), 1u);
    EXPECT_EQ(fresh.Things()[0]->tags.Get(), (std::vector<std::string>{"x"}));
}

TEST_F(SessionTest, MutatedHostMessagesNeverCrashAClient) {
    StartBoth();
    TestThing& thing = SpawnThing();
    thing.tags.Set({"a", "b", "c"});
    std::vector<Bytes> messages = CaptureHostMessagesToANewClient(network, [this] { Tick(); });
    // Guards against an empty capture, with which the loop below would pass without testing
    // anything.
    ASSERT_GE(messages.size(), 3u);  // two players and the thing

    MemoryNetwork otherNetwork;
    Peer fresh(otherNetwork);
    NetworkClient client(fresh.scene, fresh.manager.SpawnTemplates(), {});
    LogCapture log;
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        // Takes a copy each time, so flips do not pile up and each try stays close to a valid
        // message.
        for (Bytes mutated : messages) {
            const int flips = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < flips; ++i) {
                // Flips one bit of one byte: with a shift of 3, the byte is combined with 8. Two
                // flips on the same bit cancel, which does no harm here.
                mutated[random() % mutated.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
            client.HandleMessage(mutated);
        }
        // Gives the entities made by altered spawns a frame to run, not only to exist.
        fresh.scene.Tick();
    }
    EXPECT_GT(log.Count(LogLevel::Error), 0);
    // Whatever was accepted, the table must stay consistent: each id leads to the entity of the
    // identity stored under it.
    for (const auto& [netId, identity] : client.Objects()) {
        EXPECT_EQ(client.FindByNetId(netId), &identity->GetEntity());
    }
}

TEST_F(SessionTest, GarbageFromAPeerIsDroppedWithoutHarm) {
    StartBoth();
    TestThing& thing = SpawnThing();
    Tick(2);
    MemoryTransport liar(network);
    ASSERT_TRUE(liar.Connect("localhost", PORT).has_value());
    Tick(1);
    TransportEvent event;
    PeerId hostPeer = 0;
    while (liar.Poll(event)) {
        hostPeer = event.peer;
    }

    LogCapture log;
    std::mt19937 random(1234);
    for (int packet = 0; packet < 500; ++packet) {
        // From 0 to 39 bytes, so the empty packet is tried as well.
        Bytes garbage(random() % 40);
        for (auto& byte : garbage) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Sent as whole packets, so the host meets the garbage already when it splits the frames,
        // while the remote below gets it as single messages.
        liar.Send(hostPeer, garbage, Channel::Reliable);
        // The same garbage, as messages from the host, at the remote client.
        remote.manager.Client()->HandleMessage(garbage);
    }
    // Valid client messages with a few bits flipped.
    std::vector<Bytes> valid;
    // The commands carry the id of the sender's own player, so unless the flip hits the header
    // they pass the ownership check and reach the arguments.
    const std::uint32_t ownId = HostPlayerOf(1)->NetId();
    for (const auto& [id, argument] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {TestPlayer::CMD_SET_SCORE, 77}, {TestPlayer::CMD_POKE, thing.NetId()}}) {
        NetWriter command;
        Write(command, MessageType::Command);
        Write(command, CallHeader{ownId, id});
        // Both arguments, a score and a network id, are written the same packed way, so one loop
        // can build the two commands.
        command.WritePacked(argument);
        valid.push_back(command.Bytes());
    }
    NetWriter addPlayer;
    Write(addPlayer, MessageType::AddPlayer);
    Write(addPlayer, 1);
    valid.push_back(addPlayer.Bytes());
    NetworkConnection& sender = *host.manager.Server()->FindConnection(1);
    for (int round = 0; round < 300; ++round) {
        for (Bytes mutated : valid) {
            // One flipped bit per try keeps most of the message valid and so gets further in than
            // pure noise does.
            mutated[random() % mutated.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            host.manager.Server()->HandleMessage(sender, mutated);
        }
    }
    Tick(3);
    // At least some of it has to be refused aloud, or the garbage was not looked at.
    EXPECT_GT(log.Count(LogLevel::Error), 0);
    // The session goes on: the owner's command still works and the thing is still there.
    remote.LocalPlayer()->CallCmdSetScore(8);
    Tick(3);
    EXPECT_EQ(HostPlayerOf(1)->score.Get(), 8);
    EXPECT_NE(RemoteCopy<TestThing>(thing), nullptr);
}

TEST_F(SessionTest, SpawningNeedsARegisteredTemplate) {
    ASSERT_NE(host.manager.StartHost(), nullptr);
    // Has an identity but comes from no template, so there is no id by which a client could build
    // its copy.
    Entity& loose = host.scene.CreateEntity("loose");
    loose.AddComponent<NetworkIdentity>();
    LogCapture log;
    EXPECT_FALSE(host.manager.Server()->Spawn(loose));
    EXPECT_EQ(host.manager.Instantiate("Nothing"), nullptr);
    // One error for each refusal.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(SessionTest, DestroyingOnTheHostRemovesTheCopies) {
    StartBoth();
    TestThing& thing = SpawnThing();
    Tick(2);
    ASSERT_EQ(remote.Things().size(), 1u);
    // Destroying the entity in the scene is enough; the test does not tell the server separately.
    host.scene.Destroy(thing.GetEntity());
    Tick(3);
    EXPECT_TRUE(host.Things().empty());
    EXPECT_TRUE(remote.Things().empty());
}

TEST_F(SessionTest, ClientLeavingRemovesItsConnectionAndPlayer) {
    StartBoth();
    SpawnThing();
    Tick(2);
    remote.manager.StopClient();
    EXPECT_FALSE(remote.manager.IsNetworkActive());
    Tick(3);
    EXPECT_EQ(host.manager.Server()->Connections().size(), 1u);
    EXPECT_EQ(host.Players().size(), 1u);
    // Leaving also clears the client's own scene of the copies it had been sent.
    EXPECT_TRUE(remote.Things().empty());
    EXPECT_TRUE(remote.Players().empty());
    EXPECT_EQ(host.manager.events.back(), "server disconnect 1");
}

TEST_F(SessionTest, HostsOwnClientStoppingLeavesOnlyTheRemoteConnection) {
    StartBoth();
    // Stops only the client half of the host. The server goes on with the remote, which keeps id 1
    // because ids are not handed out anew.
    host.manager.StopClient();
    Tick(2);
    ASSERT_NE(host.manager.Server(), nullptr);
    const auto connections = host.manager.Server()->Connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0]->ConnectionId(), 1);
    // The player of connection 0 went with it; the one left belongs to the remote.
    EXPECT_EQ(host.Players().size(), 1u);
    EXPECT_EQ(host.manager.events.back(), "server disconnect 0");
}

TEST_F(SessionTest, HostStoppingDisconnectsTheClient) {
    StartBoth();
    SpawnThing();
    Tick(2);
    host.manager.StopHost();
    Tick(3);
    EXPECT_FALSE(host.manager.IsNetworkActive());
    EXPECT_FALSE(remote.manager.IsNetworkActive());
    EXPECT_TRUE(host.Things().empty());
    EXPECT_TRUE(remote.Things().empty());
    EXPECT_TRUE(host.Players().empty());
    // The whole list is compared, so each event must come once and in this order. The remote
    // stopped by itself: nothing here calls its StopClient.
    EXPECT_EQ(remote.manager.events,
              (std::vector<std::string>{"start client", "client disconnect", "stop client"}));
}

TEST_F(SessionTest, HostOnATakenPortGivesNoClientAndTheNextPortWorks) {
    ASSERT_NE(host.manager.StartHost(), nullptr);
    MemoryNetwork& shared = network;
    // Shares the fixture's network, where the first host already holds the port.
    Peer second(shared);
    LogCapture log;
    EXPECT_EQ(second.manager.StartHost(), nullptr);
    EXPECT_FALSE(second.manager.IsNetworkActive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not start a server on port 7777"));
    // The same manager is tried again, so the failed start must have left nothing behind that
    // blocks a new one.
    second.manager.networkPort = PORT + 1;
    EXPECT_NE(second.manager.StartHost(), nullptr);
}

TEST_F(SessionTest, ClientWithNobodyListeningStops) {
    // Not null, as only the attempt begins here; the refusal arrives in a later tick.
    ASSERT_NE(remote.manager.StartClient(), nullptr);
    Tick(2);
    EXPECT_FALSE(remote.manager.IsNetworkActive());
    EXPECT_EQ(remote.manager.events,
              (std::vector<std::string>{"start client", "client disconnect", "stop client"}));
}

TEST_F(SessionTest, ServerRefusesConnectionsBeyondMatchSize) {
    host.manager.matchSize = 2;
    StartBoth();
    Peer third(network);
    // The third also gets a client at first, and learns of the refusal as a lost connection, upon
    // which its manager stops.
    ASSERT_NE(third.manager.StartClient(), nullptr);
    for (int i = 0; i < 3; ++i) {
        Tick();
        third.scene.Tick();
    }
    EXPECT_EQ(host.manager.Server()->Connections().size(), 2u);
    EXPECT_FALSE(third.manager.IsNetworkActive());
}

TEST_F(SessionTest, WithoutATransportOnlyTheHostsLoopbackPlays) {
    ManualClock clock(1.0 / 60.0);
    Scene scene(clock);
    // A plain manager that is given no transport factory, so it has no way to reach another
    // process.
    NetworkManager& manager = scene.CreateEntity("Network").AddComponent<NetworkManager>();
    EntityTemplate player;
    player.tag = "NetworkPlayer";
    player.components.push_back([](Entity& e) { e.AddComponent<TestPlayer>(); });
    manager.SpawnTemplates().Register("Player", player);
    manager.playerTemplateId = "Player";
    ASSERT_NE(manager.StartHost(), nullptr);
    for (int i = 0; i < 3; ++i) {
        scene.Tick();
    }
    ASSERT_EQ(scene.FindAllWithTag("NetworkPlayer").size(), 1u);
    // The host is stopped first, so that the client start that follows fails for want of a
    // transport and not because a session is running.
    manager.StopHost();
    LogCapture log;
    EXPECT_EQ(manager.StartClient(), nullptr);
    // Address and port were not set here, so the text shows the manager's defaults.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not start a client to localhost:7777"));
}

TEST_F(SessionTest, LyingPeerCannotAddPlayersWithoutEnd) {
    StartBoth();
    LogCapture log;
    NetworkClient& client = *remote.manager.Client();
    client.AddPlayer(0);  // already has it
    // The limit itself is the first id out of range, as counting starts at 0; the next call tries
    // the other end with -1.
    client.AddPlayer(NetworkServer::MAX_PLAYER_CONTROLLERS);
    client.AddPlayer(-1);
    Tick(3);
    EXPECT_EQ(host.Players().size(), 2u);
    // Each of the three requests is refused with one error, and the number of players stays at the
    // two from joining.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

}  // namespace
}  // namespace sixdice
