/*
 * Asks a yes-or-no question on a sliding page and runs the matching callback once the page has
 * gone. Ask stores both callbacks and shows the page; Confirm or Cancel takes its own callback,
 * discards the other and leaves the rest to _RunAfterHide. BuildConfirmDialog creates the card and
 * connects its two buttons to those methods.
 */
#include "ui/widgets/ConfirmDialog.h"

#include <utility>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

void ConfirmDialog::Ask(const std::string& questionText, const std::string& confirmText,
                        std::function<void()> onConfirm, std::function<void()> onCancel) {
    if (question != nullptr) {
        question->text = questionText;
    }
    if (confirmLabel != nullptr) {
        confirmLabel->text = confirmText;
    }
    // Both callbacks are replaced before the page is shown, so an answer cannot reach those of an
    // earlier question.
    onConfirm_ = std::move(onConfirm);
    onCancel_ = std::move(onCancel);
    if (page != nullptr) {
        page->Show();
    }
}

bool ConfirmDialog::IsAsking() const {
    return page != nullptr && page->IsShowing();
}

void ConfirmDialog::Confirm() {
    // IsShowing turns false when the hide slide starts, so a second tap during the slide is
    // ignored.
    if (!IsAsking()) {
        return;
    }
    onCancel_ = nullptr;
    // The exchange leaves onConfirm_ empty, so one question cannot run it twice. The task owns the
    // callback from here, which lets the callback call Ask again without overwriting itself while
    // it runs.
    StartTask(_RunAfterHide(std::exchange(onConfirm_, nullptr)), "_RunAfterHide");
}

void ConfirmDialog::Cancel() {
    if (!IsAsking()) {
        return;
    }
    onConfirm_ = nullptr;
    StartTask(_RunAfterHide(std::exchange(onCancel_, nullptr)), "_RunAfterHide");
}

FrameTask ConfirmDialog::_RunAfterHide(std::function<void()> action) {
    page->Hide();
    // Hide has already ended the showing state, so waiting for the movement is enough.
    co_await WaitWhile([this] { return page->IsMoving(); });
    if (action) {
        action();
    }
}

ConfirmDialogScreen BuildConfirmDialog(Entity& layer, const std::string& name) {
    constexpr Vec2 CARD_SIZE{460.0f, 400.0f};
    // Two buttons of 196 take 392 of the card's 460 units, leaving 68 for the side margins and the
    // gap between them.
    constexpr Vec2 BUTTON_SIZE{196.0f, theme::BUTTON_HEIGHT};
    ConfirmDialogScreen built;
    Entity& card = widgets::AddPageCard(layer, name, CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "Are you sure?");
    Entity& text = widgets::AddPinned(card, "Question", Vec2(0.5f, 0.0f), Vec2(410.0f, 110.0f), Vec2(0, 134));
    ui2d::TextLabel& question = widgets::AddLabel(text, "", theme::BODY_FONT, theme::TEXT_MUTED);
    built.cancel = widgets::AddButton(card, "CancelButton", "Cancel", widgets::SecondaryButton(),
                                      Vec2(0.0f, 1.0f), BUTTON_SIZE, Vec2(theme::MARGIN, -36.0f));
    built.confirm = widgets::AddButton(card, "ConfirmButton", "Yes", widgets::DangerButton(),
                                       Vec2(1.0f, 1.0f), BUTTON_SIZE, Vec2(-theme::MARGIN, -36.0f));
    auto& page = widgets::AddSlidingPage(card);
    built.dialog = &card.AddComponent<ConfirmDialog>();
    built.dialog->page = &page;
    built.dialog->question = &question;
    // Ask rewrites this label, so the "Yes" given to the button above is just a placeholder until
    // the first question.
    built.dialog->confirmLabel = built.confirm.label;
    ConfirmDialog* dialog = built.dialog;
    built.confirm.button->m_OnClick.AddListener([dialog] { dialog->Confirm(); });
    built.cancel.button->m_OnClick.AddListener([dialog] { dialog->Cancel(); });
    return built;
}

}  // namespace sixdice
