#pragma once

#include "http/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>

namespace sixdice::services {

// Serves one connection until the peer closes it, breaks the protocol or falls silent.
void StartHttpSession(boost::asio::ip::tcp::socket socket, const Router& router,
                      const HttpServerOptions& options);

}  // namespace sixdice::services
