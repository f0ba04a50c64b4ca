/*
 * Turns the errno of a failed save into a sentence for the player, and tallies such failures
 * across the signals it is told to watch.
 */
#include "platform/core/SaveFailure.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace sixdice {

namespace {
std::string Reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "no permission to write the data folder";
        case ELOOP:
            return "a lock file in the data folder is a symbolic link";
        case EIO:
            return "the disk reported an error";
        default: {
            std::string text = std::strerror(error);
            if (!text.empty()) {
                // The text follows a colon, so "Invalid argument" becomes "invalid argument". The
                // unsigned char cast matters because tolower is undefined for most negative
                // values.
                text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            }
            return text;
        }
    }
}
}  // namespace

std::string SaveFailure::Text() const {
    return "Progress could not be saved: " + Reason(error);
}

void SaveFailureCount::Watch(Signal<const SaveFailure&>& failures) {
    // The listener holds this, so the counter must stay at one address while it watches.
    listeners_.emplace_back(failures, [this](const SaveFailure& failure) {
        ++count_;
        latest_ = failure.Text();
    });
}

}  // namespace sixdice
