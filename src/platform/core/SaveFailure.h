#pragma once

#include <filesystem>
#include <string>

namespace sixdice {

// A save that did not reach the disk, with the system's reason (errno); the old file is intact.
struct SaveFailure {
    std::filesystem::path file;
    int error = 0;

    // What the person is told, e.g. "Progress could not be saved: disk full".
    std::string Text() const;
};

}  // namespace sixdice
