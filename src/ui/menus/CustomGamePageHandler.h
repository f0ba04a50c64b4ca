#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "rules/AIDifficulty.h"
#include "rules/GameOptions.h"
#include "ui/menus/GameTypeToStart.h"

namespace sixdice {

class CanvasPage;
class Entity;
class GameCreator;
class ILocalMatchMaker;
class LookingForGamePage;
class PrefsStore;

// The custom-game page: its option selectors store the four settings, Start reads them back and
// starts a custom game against the computer or hosts one on the local network.
class CustomGamePageHandler : public Component {
public:
    static constexpr const char* HOSTING_TITLE = "Waiting For Opponent";

    // Null: the page on this entity, looked up when the component is created.
    CanvasPage* canvasPage = nullptr;
    int winningScore = 2000;
    FirstTurn firstTurn = FirstTurn::Player;
    int pointsToStart = 0;
    int komi = 0;
    AIDifficulty difficulty = AIDifficulty::Basic;
    // Shown only for a game against the computer.
    Entity* difficultyRow = nullptr;
    GameTypeToStart gameTypeToStart = GameTypeToStart::Single;
    std::function<void()> onClose;
    ILocalMatchMaker* localMatchMaker = nullptr;
    LookingForGamePage* lookingForGamePage = nullptr;
    // Null: GameCreator::singleton / the game's default store.
    GameCreator* gameCreator = nullptr;
    PrefsStore* prefs = nullptr;

    void ShowForSinglePlayerGame();
    void ShowPageForGameType(GameTypeToStart type, std::function<void()> onCloseCallback);
    void HandleCloseButtonClick();
    void HandleStartButtonClick();
    void FetchPreferences();

protected:
    void Awake() override;

private:
    FrameTask _StartCustomGame();
    GameCreator* Creator() const;
};

}  // namespace sixdice
