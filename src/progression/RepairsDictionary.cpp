/*
 * Gathers repair notes by key and hands them over as analytics parameters; both AddOrUpdate
 * overloads end in the same append, so a repeated key extends its text instead of replacing it.
 */
#include "progression/RepairsDictionary.h"

#include "progression/PlayerCollectedDie.h"

namespace sixdice {

void RepairsDictionary::AddOrUpdate(std::string_view key, std::string_view value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.emplace(std::string(key), std::string()).first;
    }
    // "a" and then "b" under one key read "a, b, ", last separator included.
    it->second.append(value).append(", ");
}

void RepairsDictionary::AddOrUpdate(std::string_view key, const PlayerCollectedDie&) {
    AddOrUpdate(key, "PlayerCollectedDie");
}

AnalyticsParameters RepairsDictionary::ToParameters() const {
    AnalyticsParameters parameters;
    for (const auto& [key, value] : entries_) {
        parameters.emplace(key, value);
    }
    return parameters;
}

}  // namespace sixdice
