// The browser's own URL parser (the WHATWG one every page uses) stands in for libcurl's.
#include <emscripten.h>

#include <cstdlib>
#include <sstream>

#include "platform/services/Url.h"

namespace sixdice {

namespace {

// Scheme, host, port and path on lines of their own; an empty string for text that is no address.
EM_JS(char*, ParseUrlParts, (const char* text), {
    try {
        const url = new URL(UTF8ToString(text));
        const scheme = url.protocol.slice(0, -1);
        return allocateUTF8([ scheme, url.hostname, url.port, url.pathname ].join("\n"));
    } catch (e) {
        return allocateUTF8("");
    }
});

EM_JS(char*, JoinUrlParts, (const char* scheme, const char* host, int port, const char* path), {
    try {
        const url = new URL(UTF8ToString(scheme) + "://" + UTF8ToString(host) + "/");
        if (port > 0) {
            url.port = String(port);
        }
        url.pathname = UTF8ToString(path);
        return allocateUTF8(url.href);
    } catch (e) {
        return allocateUTF8("");
    }
});

std::string Take(char* text) {
    std::string copy(text);
    std::free(text);
    return copy;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text) {
    std::istringstream parts(Take(ParseUrlParts(std::string(text).c_str())));
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    if (!std::getline(parts, scheme) || !KnownScheme(scheme) || !std::getline(parts, host) || host.empty()) {
        return std::nullopt;
    }
    std::getline(parts, port);
    std::getline(parts, path);
    Url url;
    url.scheme_ = scheme;
    url.host_ = host;
    if (!port.empty()) {
        url.SetPort(std::atoi(port.c_str()));
    }
    url.SetPath(path);
    return url;
}

std::string Url::ToString() const {
    return Take(JoinUrlParts(scheme_.c_str(), host_.c_str(), port_.value_or(0), path_.c_str()));
}

}  // namespace sixdice
