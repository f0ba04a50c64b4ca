/*
 * Returns the fallback for an absent key without checking it against min and max; a present value,
 * even null, goes to AuthoredInt.
 */
#include "net/ReplyFields.h"

#include "platform/core/AuthoredNumber.h"

namespace sixdice {

int ReplyInt(const nlohmann::json& object, const char* key, int fallback, int min, int max) {
    const auto field = object.find(key);
    return field == object.end() ? fallback : AuthoredInt(*field, key, min, max);
}

}  // namespace sixdice
