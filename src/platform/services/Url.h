#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sixdice {

// A web address taken apart by a standard URL parser (libcurl's; the browser's own in a page): scheme, host,
// port and path. Building one from its parts never glues text together, so a host or path can never smuggle
// in another part.
class Url {
public:
    // Nothing for text that is not an absolute http, https, ws or wss address with a host.
    static std::optional<Url> Parse(std::string_view text);

    const std::string& Scheme() const { return scheme_; }
    const std::string& Host() const { return host_; }
    // Empty: the scheme's own port.
    std::optional<int> Port() const { return port_; }
    // Starts with "/"; "/" when the address has none.
    const std::string& Path() const { return path_; }

    // The port the address reaches, its scheme's default when none is written.
    int EffectivePort() const;
    static int DefaultPort(std::string_view scheme);
    // http, https, ws or wss.
    static bool KnownScheme(std::string_view scheme);

    // Ports 1-65535; the scheme's own default is written as no port at all.
    void SetPort(std::optional<int> port);
    void SetPath(std::string path);
    // The path of this address followed by `relative`, with no separator added.
    Url Append(std::string_view relative) const;

    std::string ToString() const;

private:
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string path_ = "/";
};

}  // namespace sixdice
