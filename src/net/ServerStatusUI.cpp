#include "net/ServerStatusUI.h"

#include "net/ServerStatus.h"
#include "platform/core/Format.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void ServerStatusUI::Update() {
    if (serverStatus == nullptr || activePlayersText == nullptr) {
        return;
    }
    // A count is only shown while the service gives one: an old or default 0 would mislead.
    if (serverStatus->lastPollFailed) {
        activePlayersText->text = SERVICE_UNREACHABLE_TEXT;
    } else if (!serverStatus->answered) {
        activePlayersText->text = "";
    } else {
        activePlayersText->text =
            FormatIndexed(PLAYERS_ONLINE_TEXT, serverStatus->serverStatusResponse.activePlayers);
    }
}

}  // namespace sixdice
