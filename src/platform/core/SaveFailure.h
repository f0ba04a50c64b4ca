#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Signal.h"

namespace sixdice {

// A save that did not reach the disk, with the system's reason (errno); the old file is intact.
struct SaveFailure {
    std::filesystem::path file;
    int error = 0;

    // What the person is told, e.g. "Progress could not be saved: disk full".
    std::string Text() const;
};

// Counts the failed saves the stores it watches report, and keeps what the latest one told; a program
// that ran with one exits non-zero.
class SaveFailureCount {
public:
    void Watch(Signal<const SaveFailure&>& failures);
    int Count() const { return count_; }
    const std::string& LatestText() const { return latest_; }

private:
    int count_ = 0;
    std::string latest_;
    std::vector<ScopedListener> listeners_;
};

}  // namespace sixdice
