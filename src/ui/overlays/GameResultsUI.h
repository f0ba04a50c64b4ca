#pragma once

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "rules/GameOptions.h"
#include "ui/overlays/GameOverlay.h"

namespace sixdice {

class Entity;
class GameEvent;

struct GameResultsConfig {
    GameResultsConfig(GameType type, bool won) : gameType(type), didWin(won) {}

    GameType gameType;
    bool didWin;
};

// The buttons a game type offers on the results overlay.
struct GameTypeButtons {
    GameType gameType = GameType::Quick;
    std::vector<Entity*> buttons;
};

// Victory or defeat, with the buttons that fit the game type. What exit and replay do is up to the
// listeners of the two channels.
class GameResultsUI : public GameOverlay {
public:
    static constexpr float SIGN_SOUND_VOLUME = 1.0f;

    Entity* screen = nullptr;
    Entity* victorySign = nullptr;
    Entity* defeatSign = nullptr;
    AudioClipPtr victorySound;
    AudioClipPtr defeatSound;
    std::vector<Entity*> defaultButtons;
    std::vector<GameTypeButtons> gameTypeButtons;
    GameEvent* m_ExitButtonClickGameEvent = nullptr;
    GameEvent* m_ReplayButtonClickGameEvent = nullptr;

    using GameOverlay::OnShow;
    // Expects a GameResultsConfig; anything else is logged and the overlay steps aside.
    void OnShow(const std::any& data) override;
    void OnHide() override;
    void DidWinHandler(GameType gameType);
    void DidLoseHandler(GameType gameType);
    void ShowGameResults(Entity* sign, GameType gameType);
    const std::vector<Entity*>& activeButtonsByGameType(GameType gameType) const;
    void ExitClick();
    void ReplayClick();

protected:
    void Awake() override;
};

}  // namespace sixdice
