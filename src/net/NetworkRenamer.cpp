/*
 * Edits the entity's name in place at start, erasing each "(Clone)" it holds before the authority
 * suffix is added.
 */
#include "net/NetworkRenamer.h"

#include <string>

#include "platform/core/Entity.h"

namespace sixdice {

void NetworkRenamer::Start() {
    static constexpr std::string_view CLONE = "(Clone)";
    std::string& name = GetEntity().name;
    for (size_t at = name.find(CLONE); at != std::string::npos; at = name.find(CLONE, at)) {
        name.erase(at, CLONE.size());
    }
    if (HasAuthority()) {
        name += " (with authority)";
    }
}

}  // namespace sixdice
