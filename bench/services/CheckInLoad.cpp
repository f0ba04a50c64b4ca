// checkin_load: check-ins at a fixed offered rate over a few keep-alive connections, as new players or as
// players known to the server, with the latency of each request counted from the moment it was due (a
// request held up behind a slow one is charged for the wait). Prints p50/p99/p99.9.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One blocking keep-alive connection speaking just enough HTTP/1.1 for the check-in.
class Connection {
public:
    // Connects over loopback alone, so the server must run on the same machine. On failure the
    // socket is closed and fd_ goes back to -1, which is what Open() reports; callers check that
    // before the first Post.
    explicit Connection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        // Without this the kernel may hold a small write back while earlier data is
        // unacknowledged, and that wait would show up in the measured latencies.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool Open() const { return fd_ >= 0; }

    // The status code (0: the connection failed) and the body.
    int Post(const std::string& form, std::string& body) {
        request_ =
            "POST /check-in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(form.size()) + "\r\n\r\n" + form;
        // A short write counts as a failed connection, since the rest of the request is not sent.
        if (write(fd_, request_.data(), request_.size()) != static_cast<ssize_t>(request_.size())) {
            return 0;
        }
        // The buffer starts empty for each request, and the loop below reads until one whole
        // response is in, however many reads that takes.
        buffer_.clear();
        std::size_t headerEnd = std::string::npos;
        std::size_t length = 0;
        while (true) {
            if (headerEnd == std::string::npos) {
                headerEnd = buffer_.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    const std::size_t at = buffer_.find("Content-Length: ");
                    // "Content-Length: " is 16 characters, so the number starts at at + 16 and
                    // stoul stops at the line's end. When the header is absent, find gives npos,
                    // which is not below headerEnd, and the body is taken as empty. The match is
                    // case-sensitive.
                    length = at < headerEnd ? std::stoul(buffer_.substr(at + 16)) : 0;
                }
            }
            // The 4 covers the blank line after the headers: with headerEnd 120 and length 50, the
            // response is complete at 174 bytes.
            if (headerEnd != std::string::npos && buffer_.size() >= headerEnd + 4 + length) {
                break;
            }
            char chunk[4096];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got <= 0) {
                return 0;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
        body = buffer_.substr(headerEnd + 4, length);
        // In "HTTP/1.1 200 OK" the code sits at characters 9 to 11, counting from 0.
        return buffer_.size() > 12 ? std::stoi(buffer_.substr(9, 3)) : 0;
    }

private:
    int fd_ = -1;
    std::string request_;
    std::string buffer_;
};

// The text after the first `before`, up to the next `end`. Without `before` the result is empty;
// without `end` it is the rest of the text, because substr cuts an overlong count to what is
// there.
std::string Between(const std::string& text, const std::string& before, char end) {
    const std::size_t at = text.find(before);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + before.size();
    return text.substr(from, text.find(end, from) - from);
}

struct Known {
    std::string id;
    std::string secret;
};

// Written by one worker alone and read by main after the join, so it needs no lock.
struct Tally {
    std::vector<std::uint32_t> micros;
    long errors = 0;
};

// Takes the sample at the rounded-down rank and turns microseconds into milliseconds. With 1000
// samples, 0.99 gives 989.01, so sorted[989]; a value of 2500 there returns 2.5. The input must be
// sorted in ascending order.
double Percentile(const std::vector<std::uint32_t>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Check-ins at a fixed offered rate", "checkin_load"};
    int port = 0;
    double rate = 1000;
    double seconds = 10;
    int connections = 8;
    std::string mode = "fresh";
    app.add_option("--port", port, "the server's loopback port")->required();
    app.add_option("--rate", rate, "check-ins per second offered, over all connections")
        ->capture_default_str();
    app.add_option("--seconds", seconds, "how long to offer them")->capture_default_str();
    app.add_option("--connections", connections, "keep-alive connections")->capture_default_str();
    app.add_option("--mode", mode, "fresh: a new player each time; known: players with their secrets")
        ->check(CLI::IsMember({"fresh", "known"}))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // Part of every player id, so that players offered as new are not ones an earlier run already
    // registered.
    const std::string run = std::to_string(std::random_device{}());
    std::vector<Tally> tallies(static_cast<std::size_t>(connections));
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    // The shared schedule begins half a second ahead, which gives the workers time to connect and,
    // in known mode, to register their players first.
    const auto start = Clock::now() + std::chrono::milliseconds(500);
    // The time between two requests on the same connection. With the defaults, 8 / 1000 is 8 ms,
    // and each connection sends 10 * 1000 / 8 = 1250 requests.
    const auto period = std::chrono::duration<double>(connections / rate);
    const auto perConnection = static_cast<long>(seconds * rate / connections);
    for (int c = 0; c < connections; ++c) {
        // c is captured by value because the loop changes it while workers run. The other locals
        // are captured by reference and outlive the workers, as main joins them before it reads
        // the results.
        workers.emplace_back([&, c] {
            Connection connection(port);
            if (!connection.Open()) {
                failed = true;
                return;
            }
            std::string body;
            std::vector<Known> known;
            if (mode == "known") {
                for (int k = 0; k < 64; ++k) {
                    const std::string id = "ld-" + run + "-" + std::to_string(c) + "-k" + std::to_string(k);
                    // Registers a player by checking in without a secret and keeps the one the
                    // reply hands out. A registration that is refused is left out; the worker
                    // gives up only when none succeeded.
                    if (connection.Post("playerId=" + id + "&netcodeVersion=1", body) == 200) {
                        known.push_back({id, Between(body, "\"playerSecret\":\"", '"')});
                    }
                }
                if (known.empty()) {
                    failed = true;
                    return;
                }
            }
            // The vector got its full size before the threads started and is not resized, so this
            // reference stays valid.
            Tally& tally = tallies[static_cast<std::size_t>(c)];
            tally.micros.reserve(static_cast<std::size_t>(perConnection));
            // Connections are spread over the period so that the offered load is even.
            const auto offset = std::chrono::duration_cast<Clock::duration>(period * c / connections);
            for (long i = 0; i < perConnection; ++i) {
                // Due times are worked out from the common start and not from the previous reply,
                // so a slow request does not push later ones back. With the defaults, request 10
                // on connection 3 is due 3 + 80 = 83 ms after the start. A time already past makes
                // sleep_until return at once.
                const auto due = start + offset + std::chrono::duration_cast<Clock::duration>(period * i);
                std::this_thread::sleep_until(due);
                std::string form;
                if (mode == "known") {
                    // Cycles through the registered players: with all 64 known, request 64 uses
                    // the first again.
                    const Known& player = known[static_cast<std::size_t>(i) % known.size()];
                    form = "playerId=" + player.id + "&netcodeVersion=1&playerSecret=" + player.secret;
                } else {
                    form = "playerId=ld-" + run + "-" + std::to_string(c) + "-" + std::to_string(i) +
                           "&netcodeVersion=1";
                }
                const int status = connection.Post(form, body);
                const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - due);
                tally.micros.push_back(static_cast<std::uint32_t>(took.count()));
                if (status != 200) {
                    ++tally.errors;
                    // Any other status is an error, but the connection goes on. Status 0 means it
                    // broke, so this worker stops early and its remaining requests are not sent;
                    // the other workers continue.
                    if (status == 0) {
                        failed = true;
                        return;
                    }
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    std::vector<std::uint32_t> all;
    long errors = 0;
    for (const Tally& tally : tallies) {
        all.insert(all.end(), tally.micros.begin(), tally.micros.end());
        errors += tally.errors;
    }
    std::sort(all.begin(), all.end());
    // Columns: mode, offered rate, number of samples, then p50, p99, p99.9 and the maximum in
    // milliseconds, and the error count. Requests that got an error are among the samples too.
    std::printf("%-6s %9.0f %9zu %8.3f %8.3f %8.3f %8.3f %7ld%s\n", mode.c_str(), rate, all.size(),
                Percentile(all, 0.5), Percentile(all, 0.99), Percentile(all, 0.999),
                all.empty() ? 0.0 : all.back() / 1000.0, errors, failed ? " (connection failed)" : "");
    return failed ? 1 : 0;
}
