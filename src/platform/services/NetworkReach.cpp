/*
 * Returns the struct's defaults, reporting both kinds of play as available.
 */
#include "platform/services/NetworkReach.h"

namespace sixdice {

NetworkReach PlatformNetworkReach() {
    return {};
}

}  // namespace sixdice
