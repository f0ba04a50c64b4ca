#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <optional>
#include <string_view>

namespace sixdice::services {

// "ADDR:PORT" or "[V6ADDR]:PORT" as a TCP endpoint; nothing when it is not one. Port 0 asks the system
// for a free port.
std::optional<boost::asio::ip::tcp::endpoint> ParseListenAddress(std::string_view text);

}  // namespace sixdice::services
