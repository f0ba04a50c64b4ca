#include "ops/FileLimit.h"

#include <sys/resource.h>

#include <fstream>

namespace sixdice::services {

namespace {

// An unlimited hard limit cannot be the soft one: the kernel's own ceiling is.
std::uint64_t KernelCeiling() {
    std::ifstream file("/proc/sys/fs/nr_open");
    std::uint64_t ceiling = 1 << 20;
    file >> ceiling;
    return ceiling;
}

}  // namespace

FileLimit RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return {};
    }
    FileLimit result{limit.rlim_cur, limit.rlim_cur, limit.rlim_max};
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? KernelCeiling() : limit.rlim_max;
    if (wanted > limit.rlim_cur) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            result.soft = wanted;
        }
    }
    return result;
}

}  // namespace sixdice::services
