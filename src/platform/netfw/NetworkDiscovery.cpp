/*
 * Announces a host by UDP broadcast, or listens for such announcements, depending on the role
 * chosen at the start. Initialize has to succeed before StartAsServer or StartAsClient, which both
 * lead to Begin; it opens the socket and hooks Poll into the scene's receive phase. From then on
 * each Poll either sends an announcement when one is due or drains the socket. Datagrams whose
 * layout, key and version match reach OnReceivedBroadcast.
 */
#include "platform/netfw/NetworkDiscovery.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace sixdice {

NetworkDiscovery::~NetworkDiscovery() {
    // Not zero only if OnDestroy has not run since the last start. The system's callback holds
    // this pointer, so it must not outlive the object.
    if (pollSystem_ != 0) {
        GetScene().RemoveSystem(pollSystem_);
    }
}

bool NetworkDiscovery::Initialize() {
    if (running_) {
        Log::Warning("NetworkDiscovery is running; stop it before initialising it again");
        return false;
    }
    // Cleared before the checks, so a failed call also withdraws an earlier success and Begin
    // refuses to start.
    initialized_ = false;
    if (broadcastPort <= 0 || broadcastPort > 65535) {
        Log::Error("NetworkDiscovery: broadcast port " + std::to_string(broadcastPort) + " is out of range");
        return false;
    }
    if (broadcastInterval <= 0) {
        Log::Error("NetworkDiscovery: broadcast interval " + std::to_string(broadcastInterval) +
                   " ms must be positive");
        return false;
    }
    if (broadcastData.size() > MAX_BROADCAST_DATA_BYTES) {
        Log::Error("NetworkDiscovery: broadcast data of " + std::to_string(broadcastData.size()) +
                   " bytes exceeds the limit of " + std::to_string(MAX_BROADCAST_DATA_BYTES));
        return false;
    }
    initialized_ = true;
    return true;
}

bool NetworkDiscovery::StartAsServer() {
    return Begin(true);
}

bool NetworkDiscovery::StartAsClient() {
    return Begin(false);
}

bool NetworkDiscovery::Begin(bool asServer) {
    if (!initialized_) {
        Log::Error("NetworkDiscovery cannot start: call Initialize first");
        return false;
    }
    if (running_) {
        Log::Warning("NetworkDiscovery is already running");
        return false;
    }
    // Kept in a local until Open succeeds, so that a failed start leaves the members as they were.
    // Without a factory the null socket is used.
    std::unique_ptr<BroadcastSocket> socket =
        socketFactory ? socketFactory() : std::make_unique<NullBroadcastSocket>();
    // A host sends from any port; a joiner must sit on the broadcast port to hear.
    const auto port = static_cast<std::uint16_t>(asServer ? 0 : broadcastPort);
    if (socket == nullptr || !socket->Open(port)) {
        Log::Error(asServer ? std::string("NetworkDiscovery cannot announce: no UDP socket")
                            : "NetworkDiscovery cannot listen on UDP port " + std::to_string(broadcastPort));
        return false;
    }
    socket_ = std::move(socket);
    running_ = true;
    isServer_ = asServer;
    warnedSendFailure_ = false;
    announced_ = false;
    lastAnnounceReached_ = false;
    // Due at once: a host announces itself on the first Poll rather than one interval later.
    nextAnnounceTime_ = GetScene().Time().realTime;
    // The system stays registered through StopBroadcast, and Poll returns early meanwhile. A
    // restart must not add a second one, or each frame would poll twice.
    if (pollSystem_ == 0) {
        pollSystem_ = GetScene().AddSystem(FramePhase::NetworkReceive, [this] { Poll(); });
    }
    return true;
}

// initialized_ is kept, so discovery can start again without another Initialize.
void NetworkDiscovery::StopBroadcast() {
    running_ = false;
    socket_.reset();
}

void NetworkDiscovery::OnDestroy() {
    StopBroadcast();
    GetScene().RemoveSystem(pollSystem_);
    pollSystem_ = 0;
}

void NetworkDiscovery::OnReceivedBroadcast(const std::string&, const std::string&) {}

// The field order must match the reads in Handle. Two 4-byte integers and a 2-byte length come
// before the text, so two bytes of data make a 12-byte datagram.
std::vector<std::uint8_t> NetworkDiscovery::Announcement() const {
    NetWriter writer;
    writer.WriteInt32(broadcastKey);
    writer.WriteInt32(broadcastVersion);
    writer.WriteString(broadcastData);
    return writer.Bytes();
}

void NetworkDiscovery::Poll() {
    if (!running_) {
        return;
    }
    if (isServer_) {
        Announce();
    } else {
        Listen();
    }
}

void NetworkDiscovery::Announce() {
    const double now = GetScene().Time().realTime;
    if (now < nextAnnounceTime_) {
        return;
    }
    // Counted from now, not from the time it was due, so a stall is not followed by a burst. With
    // an interval of 1000 ms, an announcement due at 10.0 s but sent at 10.3 s puts the next at
    // 11.3 s.
    nextAnnounceTime_ = now + broadcastInterval / 1000.0;
    const std::vector<std::uint8_t> announcement = Announcement();
    // Configured addresses replace the socket's own list; they do not add to it.
    const std::vector<std::string> targets =
        broadcastAddresses.empty() ? socket_->BroadcastAddresses() : broadcastAddresses;
    announced_ = true;
    lastAnnounceReached_ = false;
    for (const std::string& target : targets) {
        const bool sent = socket_->SendTo(target, static_cast<std::uint16_t>(broadcastPort), announcement);
        // True as soon as one target has taken the datagram, even if others failed.
        lastAnnounceReached_ = lastAnnounceReached_ || sent;
        // Offline devices fail every time; once a run is enough to know.
        if (!sent && !warnedSendFailure_) {
            warnedSendFailure_ = true;
            Log::Warning("NetworkDiscovery could not announce to " + target + ":" +
                         std::to_string(broadcastPort));
        }
    }
}

void NetworkDiscovery::Listen() {
    Datagram datagram;
    // A handler may stop discovery: look again before every read.
    while (running_ && socket_->Receive(datagram)) {
        Handle(datagram);
    }
}

void NetworkDiscovery::Handle(const Datagram& datagram) {
    const std::string from = "Ignored a discovery broadcast from " + datagram.fromAddress + ": ";
    if (datagram.truncated) {
        Log::Warning(from + "it is too long");
        return;
    }
    NetReader reader(datagram.bytes);
    const std::int32_t key = reader.ReadInt32();
    const std::int32_t version = reader.ReadInt32();
    const std::string data = reader.ReadString();
    // One check covers all three reads. Bytes after the text are refused as well, so an unrelated
    // datagram that happens to begin plausibly is not accepted.
    if (!reader.Ok() || !reader.AtEnd()) {
        Log::Warning(from + "it is not an announcement");
        return;
    }
    if (key != broadcastKey) {
        Log::Warning(from + "key " + std::to_string(key) + " does not match " + std::to_string(broadcastKey));
        return;
    }
    if (version != broadcastVersion) {
        Log::Warning(from + "version " + std::to_string(version) + " does not match " +
                     std::to_string(broadcastVersion));
        return;
    }
    OnReceivedBroadcast(datagram.fromAddress, data);
}

}  // namespace sixdice
