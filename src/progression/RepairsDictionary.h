#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/services/AnalyticsService.h"

namespace sixdice {

struct PlayerCollectedDie;

// What a repair of the player data changed: each key gathers every value given for it, each
// followed by ", ". The parameter set of the "playerDataRepaired" event.
class RepairsDictionary {
public:
    void AddOrUpdate(std::string_view key, std::string_view value);
    // A collected die has no text of its own; it reads as its type name.
    void AddOrUpdate(std::string_view key, const PlayerCollectedDie& value);

    bool Empty() const { return entries_.empty(); }
    const std::map<std::string, std::string, std::less<>>& Entries() const { return entries_; }
    AnalyticsParameters ToParameters() const;

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace sixdice
