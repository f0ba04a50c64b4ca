#pragma once

#include "http/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>

namespace sixdice::services {

// Serves one connection until the peer closes it, breaks the protocol, falls silent or the server lets it go.
void StartHttpSession(boost::asio::ip::tcp::socket socket, HttpServerShared& server);

}  // namespace sixdice::services
