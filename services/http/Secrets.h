#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sixdice::services {

// Lowercase hex of `bytes` bytes from the system's cryptographic random source.
std::string RandomHex(std::size_t bytes);

// Secrets are kept only as this digest (hex SHA-256), never as given.
std::string SecretDigest(std::string_view secret);

// Compares in time independent of where the texts differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace sixdice::services
