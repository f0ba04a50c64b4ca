/*
 * Makes random secrets, digests them and compares them. Random bytes come from a page that each
 * thread keeps for itself and refills when it is used up, so no lock is needed. Secrets and
 * digests both come out as hex, two characters for each byte.
 */
#include "http/Secrets.h"

#include <openssl/sha.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace sixdice::services {

namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // The high half comes first: 0xAF becomes "af".
        out[i * 2] = kDigits[data[i] >> 4];
        out[i * 2 + 1] = kDigits[data[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
    // Each thread draws from the system's source a page at a time: one system call serves many secrets.
    constexpr std::size_t kPage = 4096;
    thread_local std::array<unsigned char, kPage> page{};
    // Starting at kPage marks the page as used up, so a thread's first call fills it.
    thread_local std::size_t used = kPage;
    std::vector<unsigned char> buffer(bytes);
    // A request may span pages: with used at 4090 and 12 bytes wanted, 6 are taken, the page is
    // refilled and 6 more follow.
    for (std::size_t filled = 0; filled < bytes;) {
        if (used == kPage) {
            // getrandom may deliver less than asked, hence the loop. If it throws, used is still
            // kPage and the next call starts the refill over.
            for (std::size_t got = 0; got < kPage;) {
                const ssize_t more = getrandom(page.data() + got, kPage - got, 0);
                if (more < 0) {
                    throw std::runtime_error("the system's random source failed");
                }
                got += static_cast<std::size_t>(more);
            }
            used = 0;
        }
        const std::size_t take = std::min(bytes - filled, kPage - used);
        std::copy_n(page.begin() + static_cast<std::ptrdiff_t>(used), take,
                    buffer.begin() + static_cast<std::ptrdiff_t>(filled));
        // Bytes handed out are wiped: the page keeps no copy of a secret.
        std::fill_n(page.begin() + static_cast<std::ptrdiff_t>(used), take, 0);
        used += take;
        filled += take;
    }
    return Hex(buffer.data(), bytes);
}

std::string SecretDigest(std::string_view secret) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest.data());
    return Hex(digest.data(), digest.size());
}

bool SameSecret(std::string_view a, std::string_view b) {
    // This early return reveals only that the lengths differ.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Any differing bit stays set in the sum, and the loop runs to the end wherever the first
        // difference is.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace sixdice::services
