/*
 * Keeps a Url's port and path in one normal form, whichever parser filled it.
 */
#include "platform/services/Url.h"

namespace sixdice {

bool Url::KnownScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

int Url::DefaultPort(std::string_view scheme) {
    return scheme == "https" || scheme == "wss" ? 443 : 80;
}

int Url::EffectivePort() const {
    return port_.value_or(DefaultPort(scheme_));
}

void Url::SetPort(std::optional<int> port) {
    // For https, 443 and 70000 both end up as no port, while 8080 is kept.
    if (port && (*port < 1 || *port > 65535 || *port == DefaultPort(scheme_))) {
        port.reset();
    }
    port_ = port;
}

void Url::SetPath(std::string path) {
    // An empty path becomes "/", and "dice" becomes "/dice".
    path_ = path.empty() || path.front() != '/' ? "/" + path : std::move(path);
}

Url Url::Append(std::string_view relative) const {
    Url joined = *this;
    joined.SetPath(path_ + std::string(relative));
    return joined;
}

}  // namespace sixdice
