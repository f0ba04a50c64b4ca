#include "platform/services/AdService.h"

namespace sixdice {

void NullAdService::Show(std::string_view, ResultCallback onResult) {
    // A caller that skipped the readiness check still hears back, or it would wait for ever.
    if (onResult) {
        onResult(ShowResult::Failed);
    }
}

}  // namespace sixdice
