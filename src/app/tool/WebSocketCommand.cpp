/*
 * Sends an echo message to a WebSocket server and prints the first reply. The runner sets up a
 * WebSocketsTesting component on a scene of its own and drives that scene by hand, tick after
 * tick, until the component reports it is finished or the time limit passes. The component
 * collects the replies; the runner only reads them at the end.
 */
#include "app/tool/WebSocketCommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "net/WebSocketsTesting.h"
#include "platform/core/Clock.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Url.h"

namespace sixdice::tool {

namespace {

constexpr double GIVE_UP_SECONDS = 10.0;

int RunWebSocket(const std::string& url) {
    SystemClock clock;
    Scene scene(clock);
    auto& testing = scene.CreateEntity("WebSocketsTesting").AddComponent<WebSocketsTesting>();
    testing.address = url;
    testing.clientFactory = &CreateBeastWebSocketClient;
    scene.Tick();
    testing.SendAndListen();
    while (!testing.finished && clock.Now() < GIVE_UP_SECONDS) {
        scene.Tick();
    }
    // The close handshake goes out before the socket goes.
    for (int frame = 0; frame < 5; ++frame) {
        scene.Tick();
    }
    // Without a reply the JSON still comes out, with received as null, and the exit code tells the
    // difference.
    if (testing.received.empty()) {
        std::printf("%s\n", nlohmann::json{{"url", url}, {"received", nullptr}}.dump().c_str());
        return 1;
    }
    std::printf("%s\n", nlohmann::json{{"url", url}, {"received", testing.received.front()}}.dump().c_str());
    return EXIT_OK;
}

}  // namespace

CommandRunner AddWebSocketCommand(CLI::App& command) {
    auto url = std::make_shared<std::string>(WebSocketsTesting::LOCAL_API);
    command.add_option("--url", *url, "the WebSocket server, ws://HOST:PORT[/PATH]")
        ->check(CLI::Validator(
            [](std::string& text) {
                const std::optional<Url> parsed = Url::Parse(text);
                return parsed && parsed->Scheme() == "ws" ? std::string() : "not a ws:// address";
            },
            "URL"));
    return [url] { return RunWebSocket(*url); };
}

}  // namespace sixdice::tool
