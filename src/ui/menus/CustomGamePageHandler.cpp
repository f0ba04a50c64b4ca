/*
 * Runs the custom-game page: it opens for a chosen game type, and Start turns the stored settings
 * into a game. ShowPageForGameType records the type, which _StartCustomGame later uses to choose
 * between a game against the computer and a hosted one. Settings are not tracked while the page is
 * open; FetchPreferences reads them once, after the page has gone. For a hosted game the options
 * are left on the GameCreator before the match-maker is asked to host.
 */
#include "ui/menus/CustomGamePageHandler.h"

#include <utility>

#include "match/GameCreator.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "progression/Constants.h"
#include "ui/menus/CustomGameChoices.h"
#include "ui/menus/ILocalMatchMaker.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

void CustomGamePageHandler::Awake() {
    // A page assigned beforehand wins over the lookup. Without a page the handler still works, as
    // later uses check for null; it just has nothing to show or hide.
    if (canvasPage == nullptr) {
        canvasPage = GetEntity().GetComponent<CanvasPage>();
    }
    if (canvasPage == nullptr) {
        Log::Error("CustomGamePageHandler on " + GetEntity().name + " has no page");
    }
}

GameCreator* CustomGamePageHandler::Creator() const {
    // Looked up at each call, so a singleton that appears after this component was created is
    // still found.
    return gameCreator != nullptr ? gameCreator : GameCreator::singleton;
}

void CustomGamePageHandler::ShowForSinglePlayerGame() {
    ShowPageForGameType(GameTypeToStart::Single, nullptr);
}

void CustomGamePageHandler::ShowPageForGameType(GameTypeToStart type, std::function<void()> onCloseCallback) {
    gameTypeToStart = type;
    if (difficultyRow != nullptr) {
        // Set on each opening, because the same page serves both game types and the row may still
        // be hidden from a hosted game.
        difficultyRow->SetActive(type == GameTypeToStart::Single);
    }
    if (canvasPage != nullptr) {
        canvasPage->Show();
    }
    // Replaces the callback of the previous opening, so an empty function, as
    // ShowForSinglePlayerGame passes, clears it.
    onClose = std::move(onCloseCallback);
}

void CustomGamePageHandler::HandleCloseButtonClick() {
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    if (onClose) {
        onClose();
    }
}

void CustomGamePageHandler::HandleStartButtonClick() {
    // The start runs as a task because it waits over several frames for the page to disappear.
    StartTask(_StartCustomGame(), "_StartCustomGame");
}

void CustomGamePageHandler::FetchPreferences() {
    using Keys = Constants::PLAYER_PREFS;
    const PrefsStore& store = prefs != nullptr ? *prefs : PrefsStore::Default();
    // A hand-edited or older preferences file may hold values the page does not offer (a winning score of
    // 20000 costs the expert half a minute of solving); a game starts only with offered ones.
    using Choices = CustomGameChoices;
    // The fallbacks passed to GetInt apply when nothing is stored and match the defaults the
    // page's rows were built with.
    winningScore = Choices::SnapAmount(Keys::WINNING_SCORE, store.GetInt(Keys::WINNING_SCORE, 2000),
                                       Choices::WinningScores());
    // Snapping comes before the cast, so the enum is made from 0, 1 or 2 and not from an arbitrary
    // stored number.
    firstTurn = static_cast<FirstTurn>(
        Choices::SnapChoice(Keys::FIRST_TURN, store.GetInt(Keys::FIRST_TURN, 0), Choices::FirstTurns(), 0));
    pointsToStart = Choices::SnapAmount(Keys::POINTS_TO_START, store.GetInt(Keys::POINTS_TO_START, 0),
                                        Choices::PointsToStart());
    komi = Choices::SnapChoice(Keys::KOMI, store.GetInt(Keys::KOMI, 0), Choices::Komi(), 0);
    difficulty = AIDifficultyFromInt(
        Choices::SnapChoice(Keys::DIFFICULTY, store.GetInt(Keys::DIFFICULTY, 0), Choices::Difficulties(), 0));
}

FrameTask CustomGamePageHandler::_StartCustomGame() {
    if (canvasPage != nullptr) {
        canvasPage->Hide();
        // Holds back the game until the page reports that it is no longer showing. The lambda
        // copies the page pointer, so its test does not go through this handler.
        co_await WaitWhile([page = canvasPage] { return page->IsShowing(); });
    }
    FetchPreferences();
    GameCreator* creator = Creator();
    if (creator == nullptr) {
        Log::Error("CustomGamePageHandler: no game creator to start the game");
        co_return;
    }
    if (gameTypeToStart == GameTypeToStart::Single) {
        GameOptions options = GameOptions::CustomGame(winningScore, firstTurn, pointsToStart, komi);
        // Set separately because CustomGame takes just the four rule settings.
        options.difficulty = difficulty;
        creator->StartCustomGame(options);
        co_return;
    }
    GameOptions options;
    options.gameType = GameType::Custom;
    options.rewardRateModifiers = RewardRateModifiers{0, 0};
    options.winningScore = winningScore;
    options.firstTurn = firstTurn;
    options.pointsToStart = pointsToStart;
    options.komi = komi;
    options.againstAI = false;
    options.tokenCost = 0;
    // The options and their flag are in place before HostLocalGame is called, so hosting code that
    // looks at the creator finds this game's settings.
    creator->nextMultiplayerGameOptions = options;
    creator->hasNextMultiplayerGameOptions = true;
    if (localMatchMaker == nullptr) {
        Log::Error("CustomGamePageHandler: no local match-maker to host the game");
        co_return;
    }
    localMatchMaker->HostLocalGame();
    if (lookingForGamePage != nullptr) {
        // The callback holds the page pointer rather than the handler; when the waiting page runs
        // it, the custom-game page comes back.
        CanvasPage* page = canvasPage;
        lookingForGamePage->Show(HOSTING_TITLE, [page] {
            if (page != nullptr) {
                page->Show();
            }
        });
    }
}

}  // namespace sixdice
