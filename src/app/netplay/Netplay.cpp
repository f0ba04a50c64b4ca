#include "app/netplay/Netplay.h"

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/netplay/CountingTransport.h"
#include "app/netplay/RemoteMatchBot.h"
#include "app/scene/GameScene.h"
#include "app/scene/MatchBot.h"
#include "match/GameHandler.h"
#include "net/LocalMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/UdpBroadcastSocket.h"

namespace sixdice {

namespace {
constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int EXIT_FINISHED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_DISCONNECTED = 3;
constexpr int EXIT_CONNECT_FAILED = 4;

std::optional<int> ParsePort(const std::string& text) {
    try {
        size_t used = 0;
        const int port = std::stoi(text, &used);
        if (used == text.size() && port > 0 && port <= 65535) {
            return port;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

std::optional<HostAddress> ParseHostAddress(const std::string& text, int defaultPort) {
    const size_t colon = text.rfind(':');
    HostAddress parsed{text.substr(0, colon), defaultPort};
    if (colon != std::string::npos) {
        const std::optional<int> port = ParsePort(text.substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        parsed.port = *port;
    }
    const bool nameLike =
        !parsed.address.empty() && parsed.address.size() <= 253 &&
        parsed.address.find_first_not_of(
            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-") == std::string::npos;
    if (!nameLike) {
        return std::nullopt;
    }
    return parsed;
}

namespace {

// The folder of one run, removed afterwards when it was made here.
struct RunFolder {
    std::filesystem::path path;
    bool temporary = false;

    explicit RunFolder(const std::filesystem::path& given) : path(given), temporary(given.empty()) {
        if (temporary) {
            path = std::filesystem::temp_directory_path() /
                   ("sixdice-netplay-" + std::to_string(std::random_device{}()));
        }
        std::error_code error;
        std::filesystem::create_directories(path, error);
    }
    ~RunFolder() {
        if (temporary) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
};

// How this device saw the game end.
struct Outcome {
    bool ended = false;
    bool disconnected = false;
    // The link to the host was up at some point; a loss before that is a failed connect.
    bool everConnected = false;
    std::optional<PlayerType> winner;
    int playerBanked = 0;
    int opponentBanked = 0;
};

}  // namespace

void AddNetplayFlags(CLI::App& app, NetplayFlags& flags) {
    CLI::Option* host = app.add_flag("--host", flags.host, "host a two-device game on --port");
    CLI::Option* connect = app.add_option("--connect", flags.connect, "join the game hosted at ADDR[:PORT]")
                               ->type_name("ADDR[:PORT]");
    CLI::Option* hostLan = app.add_flag("--host-lan", flags.hostLan, "host a LAN game and announce it");
    CLI::Option* joinLan = app.add_flag("--join-lan", flags.joinLan, "join the first LAN game announced");
    app.add_option("--port", flags.port, "the UDP port a host listens on")->check(CLI::Range(1, 65535));
    const std::vector<CLI::Option*> roles{host, connect, hostLan, joinLan};
    for (CLI::Option* role : roles) {
        for (CLI::Option* other : roles) {
            if (other != role) {
                role->excludes(other);
            }
        }
    }
}

std::optional<NetplayOptions> ResolveNetplayFlags(const NetplayFlags& flags,
                                                  const std::filesystem::path& dataFolder, std::uint64_t seed,
                                                  std::string& error) {
    NetplayOptions options;
    options.dataFolder = dataFolder;
    options.seed = seed;
    options.port = flags.port;
    if (flags.host) {
        options.role = NetplayRole::Host;
    } else if (flags.hostLan) {
        options.role = NetplayRole::HostLan;
    } else if (flags.joinLan) {
        options.role = NetplayRole::JoinLan;
    } else if (!flags.connect.empty()) {
        options.role = NetplayRole::Connect;
        const std::optional<HostAddress> host = ParseHostAddress(flags.connect, options.port);
        if (!host) {
            error = "--connect wants ADDR[:PORT], not " + flags.connect;
            return std::nullopt;
        }
        options.address = host->address;
        options.port = host->port;
    } else {
        error = "give one of --host, --connect ADDR[:PORT], --host-lan, --join-lan";
        return std::nullopt;
    }
    return options;
}

int RunHeadlessNetplay(const NetplayOptions& options) {
    const RunFolder folder(options.dataFolder);
    auto counters = std::make_shared<TransportCounters>();
    SceneOptions sceneOptions;
    sceneOptions.dataFolder = folder.path;
    sceneOptions.transportFactory = [counters, enet = EnetTransport::Factory(EnetSettings{})] {
        return std::make_unique<CountingTransport>(enet(), counters);
    };
    SystemClock clock;
    auto scene = std::make_unique<Scene>(clock, options.seed != 0 ? options.seed : std::random_device{}());
    std::unique_ptr<GameScene> content = BuildGameScene(*scene, sceneOptions);
    if (content == nullptr) {
        return EXIT_FAILED;
    }
    NetworkGameManager& manager = *content->networkManager;
    Entity& networking = manager.GetEntity();
    auto& discovery = networking.AddComponent<MyNetworkDiscovery>();
    discovery.socketFactory = UdpBroadcastSocket::Factory();
    discovery.LoadSettings();
    auto& lan = networking.AddComponent<LocalMatchMaker>();
    LocalMatchMaker::DEFAULT_PORT = options.port;

    const bool hosting = options.role == NetplayRole::Host || options.role == NetplayRole::HostLan;
    const PlayerType ownSide = hosting ? PlayerType::Player : PlayerType::Opponent;
    Entity& botEntity = scene->CreateEntity("Bot");
    if (hosting) {
        botEntity.AddComponent<MatchBot>().side = ownSide;
    } else {
        auto& bot = botEntity.AddComponent<RemoteMatchBot>();
        bot.side = ownSide;
        bot.tabs = &content->tabs;
        bot.playArea = content->table.inBoundsArea;
    }

    Outcome outcome;
    // The other side leaving once the game is over is the normal goodbye, not a lost game.
    const auto lost = [&outcome] {
        if (!outcome.ended) {
            outcome.disconnected = true;
        }
    };
    manager.m_OnServerTimeout.AddListener(lost);
    manager.m_OnClientTimeout.AddListener(lost);

    bool started = true;
    switch (options.role) {
        case NetplayRole::Host:
            manager.networkPort = options.port;
            started = manager.StartHost() != nullptr;
            break;
        case NetplayRole::Connect:
            manager.networkAddress = options.address;
            manager.networkPort = options.port;
            started = manager.StartClient() != nullptr;
            break;
        case NetplayRole::HostLan:
            lan.HostLocalGame();
            started = manager.IsNetworkActive();
            break;
        case NetplayRole::JoinLan:
            lan.JoinLocalGame();
            started = discovery.Running();
            break;
    }
    if (!started) {
        Log::Error("The networked game could not start");
        content->world.reset();
        return EXIT_FAILED;
    }

    GameHandler* watched = nullptr;
    std::vector<ScopedListener> listeners;
    const auto frameLength = std::chrono::duration<double>(FRAME_SECONDS);
    auto nextFrame = std::chrono::steady_clock::now();
    while (!outcome.ended && !outcome.disconnected && clock.Now() < options.maxSeconds) {
        scene->Tick();
        if (const NetworkClient* client = manager.Client(); client != nullptr && client->IsConnected()) {
            outcome.everConnected = true;
        }
        GameHandler* handler = GameHandler::singleton;
        if (handler != watched && handler != nullptr && handler->gameInProgress.Get()) {
            watched = handler;
            listeners.clear();
            const auto ended = [&outcome, handler](PlayerType winner) {
                outcome.ended = true;
                outcome.winner = winner;
                outcome.playerBanked = handler->gameStateStruct.playerPoints.bankedPoints;
                outcome.opponentBanked = handler->gameStateStruct.opponentPoints.bankedPoints;
            };
            const PlayerType otherSide =
                ownSide == PlayerType::Player ? PlayerType::Opponent : PlayerType::Player;
            listeners.emplace_back(handler->m_DidWinGame,
                                   [ended, ownSide](const GameOptions&) { ended(ownSide); });
            listeners.emplace_back(handler->m_DidLoseGame,
                                   [ended, otherSide](const GameOptions&) { ended(otherSide); });
            listeners.emplace_back(handler->m_DidDisconnect, lost);
        }
        nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameLength);
        std::this_thread::sleep_until(nextFrame);
    }
    // The game's last client calls and the goodbye go out before the session closes.
    if (outcome.ended) {
        for (int frame = 0; frame < 30; ++frame) {
            scene->Tick();
            std::this_thread::sleep_for(frameLength);
        }
    }
    listeners.clear();
    const std::uint64_t sent = counters->bytesSent;
    const std::uint64_t received = counters->bytesReceived;
    content->world.reset();
    scene.reset();
    content.reset();

    nlohmann::ordered_json line;
    int code = EXIT_FAILED;
    if (outcome.ended && !outcome.disconnected) {
        line = {{"winner", *outcome.winner == PlayerType::Player ? "Player" : "Opponent"},
                {"playerBanked", outcome.playerBanked},
                {"opponentBanked", outcome.opponentBanked},
                {"bytesSent", sent},
                {"bytesReceived", received}};
        code = EXIT_FINISHED;
    } else if (outcome.disconnected && !outcome.everConnected && options.role == NetplayRole::Connect) {
        std::cerr << "sixdice-netplay: nothing answered at " << options.address << ':' << options.port
                  << '\n';
        line = {{"connectFailed", true}};
        code = EXIT_CONNECT_FAILED;
    } else if (outcome.disconnected) {
        line = {{"disconnected", true}};
        code = EXIT_DISCONNECTED;
    } else {
        line = {{"timedOut", true}};
    }
    std::cout << line.dump() << std::endl;
    return code;
}

}  // namespace sixdice
