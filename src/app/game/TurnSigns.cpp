/*
 * Runs one shared sign and the naming and marking of the two score boards from the state of the
 * match. Update polls the game handler each frame, takes the sign down when its time is up, marks
 * the board of the side to play and notes a change of turn. Bust and hot dice are reported by
 * calls from outside and take the sign at once, while a change of turn waits until the sign is
 * down. Outside a game everything is reset, so the next game starts with a clean slate.
 */
#include "app/game/TurnSigns.h"

#include "app/game/HudLayout.h"
#include "match/BoardGroupManager.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/SideNames.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SetPieces.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/widgets/Theme.h"

namespace sixdice::game {

namespace {
// Warm gold on the frame of the board whose side is to play.
const Vec4 TO_PLAY_FRAME{0.95f, 0.72f, 0.22f, 1.0f};
const Vec4 TO_PLAY_GLOW{0.45f, 0.30f, 0.05f, 1.0f};
// SignShown returns a reference, so its empty answer has to be a string that outlives the call.
const std::string NOTHING_SHOWN;
}  // namespace

const std::string& TurnSigns::SignShown() const {
    return sign != nullptr && sign->ActiveSelf() && signText != nullptr ? signText->text : NOTHING_SHOWN;
}

int TurnSigns::BoardOf(PlayerType side) const {
    // The near board is the local person's side: the other side when the table is swapped.
    const PlayerType nearSide =
        boards != nullptr && boards->IsSwapped() ? PlayerType::Opponent : PlayerType::Player;
    // On a swapped table the near side is Opponent, so Opponent gives 0 and Player gives 1;
    // otherwise it is the other way round.
    return side == nearSide ? 0 : 1;
}

// Replaces whatever is on show, together with its deadline; nothing is queued here. The place is
// chosen once, as the sign goes up, so it does not jump about while the dice move.
void TurnSigns::Show(const std::string& text, const ui2d::Color& color, double seconds) {
    shownUntil_ = GetScene().Time().realTime + seconds;
    if (signText != nullptr) {
        signText->text = text;
        signText->color = color;
    }
    if (sign != nullptr) {
        sign->SetActive(true);
        PlaceSign();
    }
}

void TurnSigns::ShowBust(PlayerType) {
    Show(BUST_TEXT, theme::DEFEAT_RED, BUST_SHOWN_SECONDS);
}

// Hot dice is worked out from the table: round points above zero mean an earlier throw of this
// turn scored, and an empty rail means no die was left aside. A single die of this side still on
// its rail ends the search without a sign.
void TurnSigns::ThrowScored(PlayerType side) {
    const GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || hud == nullptr) {
        return;
    }
    const GameStateStruct& state = handler->gameStateStruct;
    const PlayerPointsStruct& points = side == PlayerType::Player ? state.playerPoints : state.opponentPoints;
    // The first throw of a turn carries no points; any later throw with no die left on the rail
    // threw all six again.
    if (points.roundPoints <= 0) {
        return;
    }
    const ui2d::Rect rail = hud->RailRect(static_cast<size_t>(BoardOf(side)));
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* player = entity->GetComponent<DicePlayer>();
        if (player == nullptr || player->playerType.Get() != side) {
            continue;
        }
        for (const Entity* die : player->playerDiceSet.dice) {
            // An empty die slot is tested at (-1, -1) instead of being followed as a pointer.
            const Vec2 at = die != nullptr ? hud->CanvasPointOf(die->Position()) : Vec2(-1.0f);
            if (rail.Contains(at.x, at.y)) {
                return;
            }
        }
    }
    Show(HOT_DICE_TEXT, theme::GOLD, BUST_SHOWN_SECONDS);
}

void TurnSigns::PlaceSign() {
    auto* place = sign != nullptr ? sign->GetComponent<ui2d::RectTransform>() : nullptr;
    if (place == nullptr || hud == nullptr) {
        return;
    }
    // A quarter of the way in from the far or the near end of the felt, whichever has fewer dice.
    const ui2d::Rect felt = hud->FeltRect();
    // For a felt at y = 100 with height 400, far is 200 and near is 400. A sign 80 high then
    // compares the dice between 360 and 440 with those between 160 and 240; a tie goes to the far
    // end.
    const float far = felt.y + felt.height * 0.25f;
    const float near = felt.y + felt.height * 0.75f;
    const float half = place->sizeDelta.y * 0.5f;
    const bool nearIsClearer =
        hud->DiceInBand(near - half, near + half) < hud->DiceInBand(far - half, far + half);
    const float y = nearIsClearer ? near : far;
    // With both anchors at the canvas origin and the pivot in the middle, the anchored position is
    // the sign's centre in the same canvas units as the felt.
    place->anchorMin = place->anchorMax = Vec2(0.0f);
    place->pivot = Vec2(0.5f);
    place->anchoredPosition = Vec2(felt.x + felt.width * 0.5f, y);
}

void TurnSigns::Update() {
    const double now = GetScene().Time().realTime;
    // Done before anything else, so a sign that runs out in this frame makes room for a waiting
    // turn at the end of the same pass.
    if (sign != nullptr && sign->ActiveSelf() && now >= shownUntil_) {
        sign->SetActive(false);
    }
    const GameHandler* handler = GameHandler::singleton;
    const bool inGame = handler != nullptr && handler->gameInProgress.Get() && boards != nullptr;
    for (ui2d::TextLabel* name : boardNames) {
        // The label's parent is switched, so whatever else hangs under the tag goes with the name.
        if (Entity* tag = name != nullptr ? name->GetEntity().Parent() : nullptr) {
            tag->SetActive(inGame);
        }
    }
    if (!inGame) {
        if (sign != nullptr) {
            sign->SetActive(false);
        }
        MarkBoard(-1);
        // Back to the starting value, so the next game announces its first turn even when the same
        // side begins as played last.
        announcedTurn_ = -1;
        pendingTurn_.clear();
        return;
    }
    NameBoards();
    const PlayerType turn = handler->gameStateStruct.currentPlayerTurn;
    MarkBoard(BoardOf(turn));
    if (announcedTurn_ != static_cast<int>(turn)) {
        announcedTurn_ = static_cast<int>(turn);
        // A second change of turn while the first still waits replaces its text, so the sign names
        // the latest turn.
        pendingTurn_ = SideNames::TurnOf(handler->gameStateStruct.gameOptions, handler->gamePlayerType, turn);
    }
    // A turn that changes 0.5 s into a bust sign waits out the other 1.5 s and then has its own
    // 1.5 s.
    if (!pendingTurn_.empty() && (sign == nullptr || !sign->ActiveSelf())) {
        Show(pendingTurn_, theme::TEXT, TURN_SHOWN_SECONDS);
        pendingTurn_.clear();
    }
}

// Uses the handler without a null check: Update calls this only after it has found a game in
// progress.
void TurnSigns::NameBoards() {
    const GameHandler* handler = GameHandler::singleton;
    for (const PlayerType side : {PlayerType::Player, PlayerType::Opponent}) {
        ui2d::TextLabel* name = boardNames[static_cast<size_t>(BoardOf(side))];
        if (name != nullptr) {
            name->text = SideNames::Of(handler->gameStateStruct.gameOptions, handler->gamePlayerType, side);
        }
    }
}

void TurnSigns::MarkBoard(int board) {
    // Without a view the board is not remembered as marked, so the mark is tried again in later
    // frames.
    if (board == markedBoard_ || view == nullptr) {
        return;
    }
    markedBoard_ = board;
    for (int side = 0; side < 2; ++side) {
        Entity* root = view->boards[static_cast<size_t>(side)].root;
        auto* frame = root != nullptr ? root->GetComponent<render::MeshRenderer>() : nullptr;
        if (frame == nullptr) {
            continue;
        }
        // Both boards go back to the plain material first, which wipes the mark off the board that
        // had it. A value of -1 matches neither and leaves both plain.
        frame->material = render::SetPieceLooks::Board();
        if (side == board) {
            frame->material.color = TO_PLAY_FRAME;
            frame->material.emissionColor = TO_PLAY_GLOW;
            frame->material.emissionEnabled = true;
        }
    }
}

}  // namespace sixdice::game
