/*
 * Rewrites the label on each Update, showing "0 Players Online" until a first reply is stored, and
 * leaves it alone while either pointer is null.
 */
#include "net/ServerStatusUI.h"

#include "net/ServerStatus.h"
#include "platform/core/Format.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void ServerStatusUI::Update() {
    if (serverStatus != nullptr && activePlayersText != nullptr) {
        activePlayersText->text =
            FormatIndexed(PLAYERS_ONLINE_TEXT, serverStatus->serverStatusResponse.activePlayers);
    }
}

}  // namespace sixdice
