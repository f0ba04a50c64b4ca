#pragma once

#include <cstdint>

namespace sixdice::services {

struct FileLimit {
    std::uint64_t before = 0;  // the soft limit the process was started with
    std::uint64_t soft = 0;    // the soft limit now
    std::uint64_t hard = 0;
};

// Every keep-alive connection holds a descriptor: the soft limit (often 1,024) is raised to the hard one.
FileLimit RaiseFileLimit();

}  // namespace sixdice::services
