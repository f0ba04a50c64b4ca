/*
 * Plays one side of a networked game without a person, from command-line flags to a line of JSON
 * and an exit code. The flags are declared, resolved into options with a single role, and handed
 * to RunHeadlessNetplay, which builds the scene, starts that role's session and adds a bot for its
 * side. A loop then ticks the scene at 60 frames a second until the game ends, the link is lost,
 * match-making fails or time runs out. Event listeners record what happened in an Outcome, which
 * is read once the scene has been torn down.
 */
#include "app/netplay/Netplay.h"

#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/netplay/CountingTransport.h"
#include "app/netplay/OwnThrowReader.h"
#include "app/netplay/RemoteMatchBot.h"
#include "app/scene/GameScene.h"
#include "app/scene/InternetPlay.h"
#include "app/scene/MatchBot.h"
#include "match/GameHandler.h"
#include "match/NetworkConfig.h"
#include "net/LocalMatchMaker.h"
#include "net/MyMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/EnetTransport.h"
#include "platform/netfw/RelayTransport.h"
#include "platform/netfw/UdpBroadcastSocket.h"
#include "platform/services/AppServices.h"
#include "platform/services/HttpClient.h"
#include "platform/services/Url.h"
#include "progression/TokenManager.h"
#include "table/Constants.h"
#include "ui/coach/CoachSetting.h"

namespace sixdice {

namespace {
constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int EXIT_FINISHED = 0;
// Also the code for a time-out and for failed match-making; the printed JSON tells these apart.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_DISCONNECTED = 3;
constexpr int EXIT_CONNECT_FAILED = 4;

std::optional<int> ParsePort(const std::string& text) {
    try {
        size_t used = 0;
        const int port = std::stoi(text, &used);
        // stoi stops at the first character it can't use and would read "8080abc" as 8080, so the
        // used length must match the whole text. Text without digits, or a number too large for an
        // int, throws and ends in the same empty answer.
        if (used == text.size() && port > 0 && port <= 65535) {
            return port;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

std::optional<HostAddress> ParseHostAddress(const std::string& text, int defaultPort) {
    // The last colon splits the text: "tabletop:7777" gives port 7777 and "tabletop" keeps the
    // default port. Without a colon rfind gives npos, and substr(0, npos) is the whole text.
    // "tabletop:" is refused, since its port text is empty.
    const size_t colon = text.rfind(':');
    HostAddress parsed{text.substr(0, colon), defaultPort};
    if (colon != std::string::npos) {
        const std::optional<int> port = ParsePort(text.substr(colon + 1));
        if (!port) {
            return std::nullopt;
        }
        parsed.port = *port;
    }
    // A DNS name has at most 253 characters in text form. A text with several colons keeps one in
    // its address part and fails here, so IPv6 addresses are not accepted. Nothing is looked up; a
    // name that passes may still not exist.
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

    // An empty path asks for a folder of this run's own, and only such a folder is deleted later;
    // one given by the caller stays with its contents.
    explicit RunFolder(const std::filesystem::path& given) : path(given), temporary(given.empty()) {
        if (temporary) {
            // The random number keeps apart two devices run at the same time on one machine.
            path = std::filesystem::temp_directory_path() /
                   ("sixdice-netplay-" + std::to_string(std::random_device{}()));
        }
        std::error_code error;
        std::filesystem::create_directories(path, error);
    }
    // The error_code form of remove_all reports a failed removal without throwing a filesystem
    // error, which must not escape from a destructor.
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
    // Set together with `ended`, so it holds a value whenever `ended` is true.
    std::optional<PlayerType> winner;
    int playerBanked = 0;
    int opponentBanked = 0;
};

}  // namespace

// CLI11 keeps references to the fields of `flags` and fills them when it parses, so `flags` has to
// live at least until then.
void AddNetplayFlags(CLI::App& app, NetplayFlags& flags) {
    CLI::Option* host = app.add_flag("--host", flags.host, "host a two-device game on --port");
    CLI::Option* connect = app.add_option("--connect", flags.connect, "join the game hosted at ADDR[:PORT]")
                               ->type_name("ADDR[:PORT]");
    CLI::Option* hostLan = app.add_flag("--host-lan", flags.hostLan, "host a LAN game and announce it");
    CLI::Option* joinLan = app.add_flag("--join-lan", flags.joinLan, "join the first LAN game announced");
    CLI::Option* internet = app.add_flag("--internet", flags.internet,
                                         "find an opponent through the match-maker and play over the relay");
    app.add_option("--port", flags.port, "the UDP port a host listens on")->check(CLI::Range(1, 65535));
    const CLI::Validator webAddress(
        [](std::string& text) {
            // A CLI11 validator answers with an empty string for a good value; any other text is
            // the error shown to the person.
            const std::optional<Url> url = Url::Parse(text);
            return url && (url->Scheme() == "http" || url->Scheme() == "https")
                       ? std::string()
                       : "not an http or https address";
        },
        "URL");
    app.add_option("--server", flags.server, "the match-maker service, e.g. http://127.0.0.1:8080/")
        ->check(webAddress);
    app.add_option("--relay", flags.relay, "the relay's HTTP API, e.g. http://127.0.0.1:8090/")
        ->check(webAddress);
    app.add_option("--relay-transport", flags.relayTransport,
                   "how to reach the relay: auto is ENet, and WebSocket when ENet gets no answer within 3 s "
                   "(default: the environment file's)")
        ->check(CLI::IsMember({"enet", "websocket", "auto"}));
    const std::vector<CLI::Option*> roles{host, connect, hostLan, joinLan, internet};
    // Each role excludes the four others, so two of them on one command line fail the parse.
    // Giving none passes here and is refused in ResolveNetplayFlags.
    for (CLI::Option* role : roles) {
        for (CLI::Option* other : roles) {
            if (other != role) {
                role->excludes(other);
            }
        }
    }
}

// Sets `error` only when it returns nothing. The parser lets through at most one role; if flags
// filled in by other means name several, the first test below that matches wins.
std::optional<NetplayOptions> ResolveNetplayFlags(const NetplayFlags& flags,
                                                  const std::filesystem::path& dataFolder, std::uint64_t seed,
                                                  std::string& error) {
    NetplayOptions options;
    options.dataFolder = dataFolder;
    options.seed = seed;
    options.port = flags.port;
    options.server = flags.server;
    options.relay = flags.relay;
    // Left empty when the flag is absent, which lets the run fall back on the environment's
    // choice.
    if (!flags.relayTransport.empty()) {
        options.relayTransport = ParseRelayTransportChoice(flags.relayTransport);
    }
    if (flags.internet) {
        options.role = NetplayRole::Internet;
    } else if (flags.host) {
        options.role = NetplayRole::Host;
    } else if (flags.hostLan) {
        options.role = NetplayRole::HostLan;
    } else if (flags.joinLan) {
        options.role = NetplayRole::JoinLan;
    } else if (!flags.connect.empty()) {
        options.role = NetplayRole::Connect;
        // options.port still holds the value of --port here and serves as the default: --port 7000
        // with "tabletop" gives 7000, with "tabletop:7777" it gives 7777.
        const std::optional<HostAddress> host = ParseHostAddress(flags.connect, options.port);
        if (!host) {
            error = "--connect wants ADDR[:PORT], not " + flags.connect;
            return std::nullopt;
        }
        options.address = host->address;
        options.port = host->port;
    } else {
        error = "give one of --host, --connect ADDR[:PORT], --host-lan, --join-lan, --internet";
        return std::nullopt;
    }
    return options;
}

namespace {

// Whether any die moved since the last frame, as this device's screen shows it.
class DiceMotion {
public:
    // Compares each die with where it was at the last call; a shift of more than 0.0001 units
    // counts as motion, and a die seen for the first time counts as resting. The loop does not
    // stop at the first moving die, because every position has to be stored for the next call.
    bool Step(Scene& scene) {
        bool moving = false;
        for (Entity* die : scene.FindAllWithTag(Constants::TAGS::DIE)) {
            const Vec3 position = die->Position();
            const auto last = positions_.find(die);
            if (last != positions_.end() && glm::length(position - last->second) > 1e-4f) {
                moving = true;
            }
            positions_[die] = position;
        }
        return moving;
    }

private:
    // The pointers serve as keys and are never followed, so an entry may outlast its die.
    std::map<const Entity*, Vec3> positions_;
};

// Relay traffic split by what the table does, and the wait from Play to the first throw.
struct InternetFigures {
    // Seconds and bytes are added in pairs, a whole frame to either moving or resting, so that
    // bytes divided by seconds gives a rate for each state.
    double movingSeconds = 0.0;
    double restingSeconds = 0.0;
    std::uint64_t movingBytes = 0;
    std::uint64_t restingBytes = 0;
    std::optional<double> firstThrowAt;
};

}  // namespace

int RunHeadlessNetplay(const NetplayOptions& options) {
    // Declared first and so destroyed last: a temporary folder is deleted after the other locals
    // that may use files in it.
    const RunFolder folder(options.dataFolder);
    const bool internet = options.role == NetplayRole::Internet;
    // Shared, because both transport factories below keep a copy and every transport they make
    // adds to the same totals.
    auto counters = std::make_shared<TransportCounters>();
    // Each device of an internet game is a player of its own to the match-maker.
    DesktopAppServices appServices(folder.path / "deviceId");
    const std::unique_ptr<HttpClient> http = CreateNetworkHttpClient();
    if (internet) {
        AppServices::SetCurrent(&appServices);
        HttpClient::SetCurrent(http.get());
    }
    EnvironmentSO environment;
    environment.Load();
    // An address is set only when one was given, so the environment's own stays in force
    // otherwise.
    if ((!options.server.empty() && !environment.SetServer(options.server)) ||
        (!options.relay.empty() && !environment.SetRelay(options.relay))) {
        Log::Error("Bad --server or --relay address");
        return EXIT_FAILED;
    }
    SceneOptions sceneOptions;
    sceneOptions.dataFolder = folder.path;
    // The ENet factory is made once and kept in the lambda; each call wraps a new transport in a
    // counter, so a session started again goes on with the same totals.
    sceneOptions.transportFactory = [counters, enet = EnetTransport::Factory(EnetSettings{})] {
        return std::make_unique<CountingTransport>(enet(), counters);
    };
    if (internet) {
        sceneOptions.timeServiceAddress = environment.TimeServiceAddress();
    }
    SystemClock clock;
    // Seed 0 asks for a random one; any other value is passed on unchanged.
    auto scene = std::make_unique<Scene>(clock, options.seed != 0 ? options.seed : std::random_device{}());
    std::unique_ptr<GameScene> content = BuildGameScene(*scene, sceneOptions);
    if (content == nullptr) {
        AppServices::SetCurrent(nullptr);
        HttpClient::SetCurrent(nullptr);
        return EXIT_FAILED;
    }
    NetworkGameManager& manager = *content->networkManager;
    // The command line wins over the environment file.
    const RelayTransportChoice relayTransport = options.relayTransport.value_or(environment.relayTransport);
    manager.relayTransportFactory = [counters, relayTransport](const RelayEndpoint& relay) {
        return std::make_unique<CountingTransport>(MakeRelayTransport(relay, relayTransport), counters);
    };
    Entity& networking = manager.GetEntity();
    auto& discovery = networking.AddComponent<MyNetworkDiscovery>();
    discovery.socketFactory = UdpBroadcastSocket::Factory();
    discovery.LoadSettings();
    auto& lan = networking.AddComponent<LocalMatchMaker>();
    // This value belongs to the class, not to `lan`, and has to be set before the LAN role is
    // started below.
    LocalMatchMaker::DEFAULT_PORT = options.port;
    const InternetPlay online = AddInternetPlay(networking, environment);

    // An internet device learns its side only when the match is set up: the server player hosts.
    std::optional<PlayerType> ownSide;
    Entity& botEntity = scene->CreateEntity("Bot");
    // Runs once: straight away when the role settles the side, or from the main loop when an
    // internet game begins. A host's bot needs only its side. A joining device's bot also gets the
    // tabs and a reader of its own throws, so the reader is added first.
    const auto addBot = [&](bool hosting) {
        ownSide = hosting ? PlayerType::Player : PlayerType::Opponent;
        if (hosting) {
            botEntity.AddComponent<MatchBot>().side = *ownSide;
        } else {
            auto& reader = botEntity.AddComponent<OwnThrowReader>();
            reader.side = *ownSide;
            reader.playArea = content->table.inBoundsArea;
            auto& bot = botEntity.AddComponent<RemoteMatchBot>();
            bot.side = *ownSide;
            bot.tabs = &content->tabs;
            bot.reader = &reader;
            bot.asksForCoach = CoachSetting::IsOn(*content->prefs);
        }
    };
    if (!internet) {
        addBot(options.role == NetplayRole::Host || options.role == NetplayRole::HostLan);
    }

    Outcome outcome;
    // Progress that was not kept fails the run, whatever became of the game.
    SaveFailureCount failedSaves;
    failedSaves.Watch(content->playerData->m_SaveDidFail);
    failedSaves.Watch(content->prefs->m_SaveDidFail);
    std::string matchFailed;
    bool readyFlagged = false;
    // The other side leaving once the game is over is the normal goodbye, not a lost game.
    const auto lost = [&outcome] {
        if (!outcome.ended) {
            outcome.disconnected = true;
        }
    };
    manager.m_OnServerTimeout.AddListener(lost);
    manager.m_OnClientTimeout.AddListener(lost);
    // The bot takes every match offered, as a person pressing Ready would.
    online.matchMaker->m_MatchFull.AddListener([&] {
        // The flag limits this to one ready call for a match, until m_MatchChanged clears it. It
        // is set before the call, so an event raised from inside PlayerFlagReady finds it already
        // set.
        if (!online.matchMaker->potentialMatch.MatchReady() && !readyFlagged) {
            readyFlagged = true;
            online.matchMaker->PlayerFlagReady(online.matchMaker->uniqueIdentifier);
        }
    });
    online.matchMaker->m_MatchChanged.AddListener([&] { readyFlagged = false; });
    online.matchMaker->m_MatchFailed.AddListener([&](const std::string& text) { matchFailed = text; });

    bool started = true;
    // Each role has its own test of a good start. StartHost and StartClient return null on
    // failure, a LAN host has to have an active network, and a LAN joiner is only searching at
    // this point, so running discovery is enough.
    switch (options.role) {
        case NetplayRole::Host:
            manager.networkPort = options.port;
            manager.matchSize = NetworkConfig::Wifi().matchSize;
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
        case NetplayRole::Internet:
            // The token count is read on the first frame.
            scene->Tick();
            if (content->tokens->currentTokenCount <= 0) {
                Log::Error("No tokens left for an internet game");
                started = false;
                break;
            }
            online.matchMaker->EnableMatchMaker();
            break;
    }
    if (!started) {
        Log::Error("The networked game could not start");
        content->world.reset();
        AppServices::SetCurrent(nullptr);
        HttpClient::SetCurrent(nullptr);
        return EXIT_FAILED;
    }

    // Taken from the same clock as firstThrowAt, so the two can be subtracted.
    const double playPressedAt = clock.Now();
    InternetFigures figures;
    DiceMotion motion;
    GameHandler* watched = nullptr;
    const auto frameLength = std::chrono::duration<double>(FRAME_SECONDS);
    auto nextFrame = std::chrono::steady_clock::now();
    double lastFrameAt = clock.Now();
    std::uint64_t lastBytes = 0;
    while (!outcome.ended && !outcome.disconnected && matchFailed.empty() &&
           clock.Now() < options.maxSeconds) {
        scene->Tick();
        if (const NetworkClient* client = manager.Client(); client != nullptr && client->IsConnected()) {
            // Never set back to false: the link may already be down when its loss is reported, and
            // the result has to tell a host that never answered from a game that broke off.
            outcome.everConnected = true;
        }
        GameHandler* handler = GameHandler::singleton;
        // Each handler is taken up once, when it is first seen with a game in progress.
        // Remembering it in `watched` keeps the listeners from being added again on every frame.
        if (handler != watched && handler != nullptr && handler->gameInProgress.Get()) {
            watched = handler;
            if (!ownSide) {
                // On an internet game the device that runs a server is the host and plays Player.
                addBot(manager.Server() != nullptr);
            }
            // The scores are copied as the event fires, since the handler no longer exists when
            // the result line is written.
            const auto ended = [&outcome, handler](PlayerType winner) {
                outcome.ended = true;
                outcome.winner = winner;
                outcome.playerBanked = handler->gameStateStruct.playerPoints.bankedPoints;
                outcome.opponentBanked = handler->gameStateStruct.opponentPoints.bankedPoints;
            };
            const PlayerType side = *ownSide;
            const PlayerType otherSide =
                side == PlayerType::Player ? PlayerType::Opponent : PlayerType::Player;
            // Plain listeners: they go with the handler, which a lost session destroys before this loop
            // ends, and reach only `outcome`, which outlives the scene.
            handler->m_DidWinGame.AddListener([ended, side](const GameOptions&) { ended(side); });
            // The events speak of this device, so they are turned into a side: a joining device,
            // which plays Opponent, records Player as the winner when it loses.
            handler->m_DidLoseGame.AddListener([ended, otherSide](const GameOptions&) { ended(otherSide); });
            handler->m_DidDisconnect.AddListener(lost);
        }
        const double now = clock.Now();
        const std::uint64_t bytes = counters->bytesSent + counters->bytesReceived;
        if (watched != nullptr) {
            const bool moving = motion.Step(*scene);
            // The first movement of any die once a game is on stands for the first throw.
            if (moving && !figures.firstThrowAt) {
                figures.firstThrowAt = now;
            }
            (moving ? figures.movingSeconds : figures.restingSeconds) += now - lastFrameAt;
            (moving ? figures.movingBytes : figures.restingBytes) += bytes - lastBytes;
        }
        // Both marks move on in every frame, also before a game begins, so the first counted frame
        // adds its own time and bytes and not the whole wait for an opponent.
        lastFrameAt = now;
        lastBytes = bytes;
        // The deadline moves by a fixed step, not from the present moment, so a slow frame is made
        // up for by shorter waits. With steps of 16.7 ms, a frame that lasts until 30 ms is
        // followed by a deadline at 33.3 ms, not 46.7 ms.
        nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameLength);
        std::this_thread::sleep_until(nextFrame);
    }
    // The game's last client calls and the goodbye go out before the session closes.
    if (outcome.ended) {
        // Thirty ticks at 60 a second give about half a second.
        for (int frame = 0; frame < 30; ++frame) {
            scene->Tick();
            std::this_thread::sleep_for(frameLength);
        }
    }
    // The match-maker is switched off only after those last ticks, and about 0.17 s more of
    // ticking gives its own closing work time to run.
    if (internet && outcome.ended) {
        online.matchMaker->DisableMatchMaker();
        for (int frame = 0; frame < 10; ++frame) {
            scene->Tick();
            std::this_thread::sleep_for(frameLength);
        }
    }
    // Copied before the teardown: the token count lives in the content, and traffic caused by
    // closing the session stays out of the totals.
    const std::uint64_t sent = counters->bytesSent;
    const std::uint64_t received = counters->bytesReceived;
    const int tokens = content->tokens->currentTokenCount;
    content->world.reset();
    scene.reset();
    content.reset();
    // These process-wide pointers refer to locals of this function, so they are cleared before it
    // returns, and only after the scene that may use them is gone.
    AppServices::SetCurrent(nullptr);
    HttpClient::SetCurrent(nullptr);

    // The ordered kind of JSON object prints its keys in the order they are added here.
    nlohmann::ordered_json line;
    // Failure is the starting value; the branches for failed match-making and for a time-out leave
    // it as it is.
    int code = EXIT_FAILED;
    // A link lost before the end was recorded counts as a disconnect, even when an end is reported
    // later in the same tick.
    if (outcome.ended && !outcome.disconnected) {
        line = {{"winner", *outcome.winner == PlayerType::Player ? "Player" : "Opponent"},
                {"playerBanked", outcome.playerBanked},
                {"opponentBanked", outcome.opponentBanked},
                {"bytesSent", sent},
                {"bytesReceived", received}};
        if (internet) {
            const auto perSecond = [](std::uint64_t bytesCounted, double seconds) {
                // 12000 bytes over 4 s give 3000. With no time in a state the rate is 0 instead of
                // a division by zero.
                return seconds > 0.0 ? static_cast<double>(bytesCounted) / seconds : 0.0;
            };
            line["tokens"] = tokens;
            line["side"] = *ownSide == PlayerType::Player ? "Player" : "Opponent";
            line["bytesPerSecondDiceMoving"] = perSecond(figures.movingBytes, figures.movingSeconds);
            line["bytesPerSecondAtRest"] = perSecond(figures.restingBytes, figures.restingSeconds);
            line["secondsFromPlayToFirstThrow"] = figures.firstThrowAt.value_or(0.0) - playPressedAt;
        }
        code = EXIT_FINISHED;
    } else if (outcome.disconnected && !outcome.everConnected && options.role == NetplayRole::Connect) {
        // Only --connect has an address from the person to name here; a role without one reports a
        // link that never came up as a plain disconnect.
        std::cerr << "sixdice-netplay: nothing answered at " << options.address << ':' << options.port
                  << '\n';
        line = {{"connectFailed", true}};
        code = EXIT_CONNECT_FAILED;
    } else if (outcome.disconnected) {
        line = {{"disconnected", true}};
        code = EXIT_DISCONNECTED;
    } else if (!matchFailed.empty()) {
        line = {{"matchFailed", matchFailed}};
    } else {
        line = {{"timedOut", true}};
    }
    std::cout << line.dump() << std::endl;
    if (failedSaves.Count() > 0) {
        std::cerr << "sixdice-netplay: " << failedSaves.LatestText() << " (" << failedSaves.Count()
                  << " saves failed)\n";
        // Only a finished game is turned into a failure; a disconnect or failed connect keeps its
        // own code, which says more.
        if (code == EXIT_FINISHED) {
            code = EXIT_FAILED;
        }
    }
    return code;
}

}  // namespace sixdice
