/*
 * Turns a listen address into a TCP endpoint. Only literal IP addresses work, since make_address
 * looks up no host names, and an empty host as in ":8080" is refused.
 */
#include "http/ListenAddress.h"

#include <charconv>
#include <string>

namespace sixdice::services {

std::optional<boost::asio::ip::tcp::endpoint> ParseListenAddress(std::string_view text) {
    // The last colon is the separator because IPv6 addresses contain colons themselves:
    // "[::1]:8080" splits into "[::1]" and "8080".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first non-digit, so the end check is what refuses "80x". 70000 fits
    // in unsigned and is caught by the range check before the cast could wrap it.
    if (portText.empty() || error != std::errc{} || end != portText.data() + portText.size() ||
        port > 65535) {
        return std::nullopt;
    }
    boost::system::error_code bad;
    const auto address = boost::asio::ip::make_address(std::string(host), bad);
    if (bad) {
        return std::nullopt;
    }
    return boost::asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

}  // namespace sixdice::services
