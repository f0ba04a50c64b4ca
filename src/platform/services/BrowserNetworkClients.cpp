// The browser build's network clients. Neither fetch nor the browser's WebSocket is wired in yet: every
// request fails as unreachable, logged once, so the game runs offline as it does with no network.
#include "platform/core/Log.h"
#include "platform/services/HttpClient.h"
#include "platform/services/NetworkReach.h"
#include "platform/services/WebSocketClient.h"

namespace sixdice {

std::unique_ptr<HttpClient> CreateNetworkHttpClient() {
    Log::Info("HttpClient: no web requests from the browser build yet; the game plays offline");
    return std::make_unique<OfflineHttpClient>();
}

NetworkReach PlatformNetworkReach() {
    return NetworkReach{.localNetwork = false, .internet = false};
}

std::unique_ptr<WebSocketClient> CreateNetworkWebSocketClient() {
    return std::make_unique<NullWebSocketClient>();
}

}  // namespace sixdice
