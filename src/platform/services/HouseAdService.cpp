/*
 * Builds a full-screen advertisement and runs it against the scene's real time. Show checks
 * readiness and hands the result callback to Begin, which starts the clock; Update redraws until
 * the time is up, and Close may end it sooner. Both ways meet in End, which hides the page and
 * reports the result. Awake must have run before Begin, because Refresh uses the components made
 * there without checking for null.
 */
#include "platform/services/HouseAdService.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

namespace {

constexpr ui2d::Color BACKDROP{0.05f, 0.07f, 0.11f, 1.0f};
constexpr ui2d::Color CARD{0.13f, 0.19f, 0.27f, 1.0f};
constexpr ui2d::Color GOLD{1.0f, 0.78f, 0.24f, 1.0f};
constexpr ui2d::Color TEXT{1.0f, 0.96f, 0.9f, 1.0f};
constexpr ui2d::Color MUTED{0.73f, 0.78f, 0.84f, 1.0f};

Entity& AddElement(Entity& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position) {
    Entity& element = parent.GetScene().CreateEntity(name, &parent);
    element.AddComponent<ui2d::RectTransform>().Pin(anchor, size, position);
    return element;
}

ui2d::Image& AddBox(Entity& element, ui2d::Color color, float radius) {
    auto& image = element.AddComponent<ui2d::Image>();
    image.color = color;
    image.cornerRadius = radius;
    return image;
}

ui2d::TextLabel& AddText(Entity& element, const std::string& text, float size, ui2d::Color color) {
    auto& label = element.AddComponent<ui2d::TextLabel>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    return label;
}

ui2d::Button& AddButton(Entity& parent, const std::string& name, const std::string& text, Vec2 anchor,
                        Vec2 position) {
    Entity& entity = AddElement(parent, name, anchor, Vec2(200.0f, 76.0f), position);
    AddBox(entity, ui2d::Color{0.25f, 0.33f, 0.43f, 0.95f}, 22.0f);
    Entity& label = AddElement(entity, "Label", Vec2(0.5f), Vec2(200.0f, 76.0f), Vec2(0.0f));
    AddText(label, text, 30.0f, TEXT);
    return entity.AddComponent<ui2d::Button>();
}

}  // namespace

// Begin treats every id other than the rewarded one as the default placement, so this check, made
// through IsReady, is what keeps unknown ids out.
bool HouseAdPage::Knows(std::string_view placementId) const {
    return placementId == AdService::DEFAULT_PLACEMENT || placementId == REWARDED_PLACEMENT;
}

void HouseAdPage::Awake() {
    Entity& page = GetEntity();
    page.AddComponent<ui2d::RectTransform>().Stretch();
    // The backdrop takes every tap: nothing under an advertisement is playable.
    AddBox(page, BACKDROP, 0.0f);

    AddText(AddElement(page, "Ad Mark", Vec2(0.0f, 0.0f), Vec2(90.0f, 44.0f), Vec2(24.0f, 24.0f)), "AD",
            24.0f, MUTED);
    Entity& card = AddElement(page, "Card", Vec2(0.5f), Vec2(470.0f, 560.0f), Vec2(0.0f, -40.0f));
    AddBox(card, CARD, 28.0f);
    AddText(AddElement(card, "Title", Vec2(0.5f, 0.0f), Vec2(440.0f, 70.0f), Vec2(0.0f, 40.0f)),
            "THE DICE COLLECTION", 38.0f, GOLD);
    AddText(AddElement(card, "Line 1", Vec2(0.5f, 0.0f), Vec2(440.0f, 40.0f), Vec2(0.0f, 130.0f)),
            "Every game can win you a die.", 26.0f, TEXT);
    AddText(AddElement(card, "Line 2", Vec2(0.5f, 0.0f), Vec2(440.0f, 40.0f), Vec2(0.0f, 172.0f)),
            "Rare and epic looks await!", 26.0f, TEXT);
    // A row of dice in the catalogue's colours.
    const ui2d::Color dice[] = {{0.96f, 0.95f, 0.92f, 1.0f},
                                {0.70f, 0.13f, 0.16f, 1.0f},
                                {0.12f, 0.50f, 0.72f, 1.0f},
                                {0.83f, 0.69f, 0.22f, 1.0f},
                                {0.25f, 0.65f, 0.48f, 1.0f}};
    // The offsets are -160, -80, 0, 80 and 160: five dice 64 wide with gaps of 16, centred on the
    // card.
    for (int i = 0; i < 5; ++i) {
        AddBox(AddElement(card, "Die " + std::to_string(i + 1), Vec2(0.5f, 0.0f), Vec2(64.0f, 64.0f),
                          Vec2(-160.0f + 80.0f * static_cast<float>(i), 260.0f)),
               dice[i], 12.0f);
    }
    AddText(AddElement(card, "Line 3", Vec2(0.5f, 0.0f), Vec2(440.0f, 40.0f), Vec2(0.0f, 380.0f)),
            "Open the collection from the menu.", 24.0f, MUTED);

    Entity& progress =
        AddElement(page, "Progress", Vec2(0.5f, 1.0f), Vec2(470.0f, 14.0f), Vec2(0.0f, -150.0f));
    AddBox(progress, ui2d::Color{1.0f, 1.0f, 1.0f, 0.15f}, 7.0f);
    Entity& fill = page.GetScene().CreateEntity("Fill", &progress);
    progressFill_ = &fill.AddComponent<ui2d::RectTransform>();
    // The fill starts at full width; afterwards Refresh moves only its right anchor.
    progressFill_->Stretch();
    progressFill_->pivot = Vec2(0.0f, 0.5f);
    AddBox(fill, GOLD, 7.0f);

    countdown_ =
        &AddText(AddElement(page, "Countdown", Vec2(0.0f, 1.0f), Vec2(300.0f, 76.0f), Vec2(24.0f, -40.0f)),
                 "", 26.0f, MUTED);
    countdown_->align = ui2d::TextAlign::Left;
    skip_ = &AddButton(page, "Skip", "Skip", Vec2(1.0f, 1.0f), Vec2(-24.0f, -40.0f));
    // Both buttons lead to the same Close, which decides by placement and elapsed time whether the
    // tap counts.
    skip_->m_OnClick.AddListener([this] { Close(); });
    close_ = &AddButton(page, "Close", "Close", Vec2(1.0f, 0.0f), Vec2(-24.0f, 24.0f));
    close_->m_OnClick.AddListener([this] { Close(); });
    // Hidden once the whole tree is built; Begin shows it again.
    page.SetActive(false);
}

double HouseAdPage::Elapsed() const {
    return showing_ ? GetScene().Time().realTime - startTime_ : 0.0;
}

// Exactly 3.0 seconds is enough. The rewarded placement never qualifies, however long it has run.
bool HouseAdPage::CanSkip() const {
    return showing_ && !rewarded_ && Elapsed() >= SKIPPABLE_AFTER_SECONDS;
}

// The state is set before Refresh, which reads it through Elapsed and CanSkip. The id is only
// compared here, so the view need not outlive the call.
void HouseAdPage::Begin(std::string_view placementId, AdService::ResultCallback onResult) {
    showing_ = true;
    rewarded_ = placementId == REWARDED_PLACEMENT;
    startTime_ = GetScene().Time().realTime;
    onResult_ = std::move(onResult);
    GetEntity().SetActive(true);
    Refresh();
}

// After End has run, showing_ is false and another call does nothing, so one advertisement cannot
// report twice. For the default placement a call before the skip time is ignored and the page
// stays up.
void HouseAdPage::Close() {
    if (!showing_) {
        return;
    }
    if (rewarded_) {
        End(Elapsed() >= durationSeconds ? ShowResult::Finished : ShowResult::Skipped);
    } else if (CanSkip()) {
        End(ShowResult::Skipped);
    }
}

void HouseAdPage::Update() {
    if (!showing_) {
        return;
    }
    if (Elapsed() >= durationSeconds) {
        End(ShowResult::Finished);
        // Returns without a Refresh: the callback may have begun another advertisement, and Begin
        // has already drawn that one.
        return;
    }
    Refresh();
}

void HouseAdPage::Refresh() {
    const double elapsed = Elapsed();
    // With 12 seconds in all and 3 gone, the share is 0.25. A duration of zero or less cannot be
    // divided by and counts as a full bar.
    const float share =
        durationSeconds > 0.0 ? static_cast<float>(std::clamp(elapsed / durationSeconds, 0.0, 1.0)) : 1.0f;
    // The fill stretches from the left edge to its share of the bar.
    progressFill_->anchorMax = Vec2(share, 1.0f);
    skip_->GetEntity().SetActive(CanSkip());
    close_->GetEntity().SetActive(rewarded_);
    // Rounded up, so a second that has begun still counts: 12 - 3.2 = 8.8 shows as 9.
    const int left = static_cast<int>(std::ceil(durationSeconds - elapsed));
    if (rewarded_) {
        countdown_->text = "Reward in " + std::to_string(left);
    } else if (!CanSkip()) {
        // At 1.4 seconds, 1.6 remain and the text says 2. This branch is reached only before the
        // skip time, so the number does not fall to 0.
        countdown_->text =
            "Skip in " + std::to_string(static_cast<int>(std::ceil(SKIPPABLE_AFTER_SECONDS - elapsed)));
    } else {
        countdown_->text = "Ends in " + std::to_string(left);
    }
}

void HouseAdPage::End(ShowResult result) {
    // Cleared before the callback runs, so that IsReady can be true again inside it and a new Show
    // is accepted.
    showing_ = false;
    GetEntity().SetActive(false);
    // Taken out first: the callback may ask for the next advertisement.
    AdService::ResultCallback callback = std::exchange(onResult_, nullptr);
    if (callback) {
        callback(result);
    }
}

HouseAdPage& HouseAdService::BuildPage(Entity& layer) {
    Entity& page = layer.GetScene().CreateEntity("House Advertisement", &layer);
    return page.AddComponent<HouseAdPage>();
}

// Until this has run, IsReady is false and Show reports Failed. The id is stored and plays no part
// in choosing an advertisement.
void HouseAdService::Initialize(std::string_view gameId) {
    gameId_ = gameId;
    initialized_ = true;
}

// Refusing while the page is showing keeps Begin from overwriting a callback that still waits for
// its result.
bool HouseAdService::IsReady(std::string_view placementId) const {
    return initialized_ && !page_.IsShowing() && page_.Knows(placementId);
}

void HouseAdService::Show(std::string_view placementId, ResultCallback onResult) {
    if (!IsReady(placementId)) {
        Log::Warning("HouseAdService: no advertisement ready for '" + std::string(placementId) + "'");
        // A refusal calls back before Show returns, while an accepted advertisement calls back
        // later from End. Callers must cope with both.
        if (onResult) {
            onResult(ShowResult::Failed);
        }
        return;
    }
    page_.Begin(placementId, std::move(onResult));
}

}  // namespace sixdice
