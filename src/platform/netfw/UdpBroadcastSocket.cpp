/*
 * Sends and receives IPv4 datagrams, broadcasts included, through one non-blocking POSIX
 * descriptor, and lists the device's interface addresses. Open has to succeed before SendTo,
 * Receive or LocalPort can work; without a descriptor they return false or 0. Receive hands out
 * one datagram a call, so a caller empties the queue by calling until it returns false. The two
 * address lists need no open socket and ask the system afresh on each call.
 */
#include "platform/netfw/UdpBroadcastSocket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace sixdice {

UdpBroadcastSocket::~UdpBroadcastSocket() {
    Close();
}

std::function<std::unique_ptr<BroadcastSocket>()> UdpBroadcastSocket::Factory() {
    return [] { return std::make_unique<UdpBroadcastSocket>(); };
}

void UdpBroadcastSocket::Close() {
    // The -1 marks the socket as closed, so closing twice is harmless: a second ::close could hit
    // a number the system has since given to another descriptor.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool UdpBroadcastSocket::Open(std::uint16_t port) {
    // Drops an earlier descriptor, which the next assignment would leak. A failed Open therefore
    // leaves the socket closed even if it was open before.
    Close();
    // Non-blocking, so Receive returns at once when nothing waits; close-on-exec keeps the
    // descriptor out of programs this process starts.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        Log::Error(std::string("Cannot open a UDP socket: ") + std::strerror(errno));
        return false;
    }
    const int on = 1;
    // Both options must precede bind: SO_REUSEADDR has to be set when the port is claimed. Without
    // SO_BROADCAST the system refuses to send to a broadcast address.
    if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        Log::Error(std::string("Cannot allow broadcasts on a UDP socket: ") + std::strerror(errno));
        Close();
        return false;
    }
    // Broadcasts arrive only at sockets bound to every interface.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick a free port, which LocalPort then reports.
    local.sin_port = htons(port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // A caller may try again every frame until the port is free.
        Log::RepeatedError("Cannot bind UDP port " + std::to_string(port) + ": " + std::strerror(errno));
        Close();
        return false;
    }
    return true;
}

bool UdpBroadcastSocket::SendTo(const std::string& address, std::uint16_t port,
                                std::span<const std::uint8_t> bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    // inet_pton reads dotted IPv4 text only and returns 1 on success, so a host name fails here
    // without a lookup.
    if (fd_ < 0 || ::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
        return false;
    }
    const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // A failed send gives -1, which never equals the size; the cast keeps the comparison signed.
    return sent == static_cast<ssize_t>(bytes.size());
}

bool UdpBroadcastSocket::Receive(Datagram& datagram) {
    if (fd_ < 0) {
        return false;
    }
    std::uint8_t buffer[RECEIVE_BUFFER_BYTES];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC: the result is the datagram's real length, so a cut one is known as such.
    const ssize_t length =
        ::recvfrom(fd_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // An empty queue and a real error look the same to the caller, and datagram keeps its old
    // contents. Length 0 is a valid empty datagram and goes on.
    if (length < 0) {
        return false;
    }
    char ip[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    datagram.fromAddress = ip;
    datagram.fromPort = ntohs(from.sin_port);
    // A 3000-byte datagram gives length 3000, of which 2048 bytes are kept and truncated is set.
    // Without the min the copy would read past the buffer.
    const auto kept = std::min(static_cast<std::size_t>(length), sizeof buffer);
    datagram.bytes.assign(buffer, buffer + kept);
    datagram.truncated = static_cast<std::size_t>(length) > sizeof buffer;
    return true;
}

std::vector<std::string> UdpBroadcastSocket::BroadcastAddresses() const {
    // Listed first and unconditionally, so a caller has a target even when the interfaces cannot
    // be read.
    std::vector<std::string> addresses = {"255.255.255.255"};
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        return addresses;
    }
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        // An interface may have no address, so the null test comes before the family is read.
        const bool usable = (i->ifa_flags & IFF_UP) != 0 && (i->ifa_flags & IFF_BROADCAST) != 0 &&
                            i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET &&
                            i->ifa_broadaddr != nullptr;
        if (!usable) {
            continue;
        }
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr, ip,
                    sizeof ip);
        // Interfaces on the same subnet share a broadcast address; listing it once avoids sending
        // there twice.
        if (std::find(addresses.begin(), addresses.end(), ip) == addresses.end()) {
            addresses.emplace_back(ip);
        }
    }
    ::freeifaddrs(interfaces);
    return addresses;
}

std::vector<std::string> LocalNetworkAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        return addresses;
    }
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        // IFF_BROADCAST is not asked for here, so point-to-point links are listed too.
        const bool usable = (i->ifa_flags & IFF_UP) != 0 && (i->ifa_flags & IFF_LOOPBACK) == 0 &&
                            i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET;
        if (!usable) {
            continue;
        }
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, ip, sizeof ip);
        if (std::find(addresses.begin(), addresses.end(), ip) == addresses.end()) {
            addresses.emplace_back(ip);
        }
    }
    ::freeifaddrs(interfaces);
    return addresses;
}

std::uint16_t UdpBroadcastSocket::LocalPort() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

}  // namespace sixdice
