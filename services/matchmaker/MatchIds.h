#pragma once

#include "http/Secrets.h"

#include <string>

namespace sixdice::services {

// 24 hex characters, unguessable, unique in practice.
inline std::string NewMatchId() {
    return RandomHex(12);
}

}  // namespace sixdice::services
