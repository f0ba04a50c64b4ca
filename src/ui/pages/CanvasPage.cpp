/*
 * Adds a click-blocker message and a paper sound to the slide inherited from CanvasShowable. The
 * message travels up from the page's own entity, and the sounds come from PageManager::main, so
 * without a manager the page slides silently.
 */
#include "ui/pages/CanvasPage.h"

#include <utility>

#include "ui/common/UiSound.h"
#include "ui/pages/ClickBlockController.h"
#include "ui/pages/PageManager.h"

namespace sixdice {

void CanvasPage::Show() {
    CanvasShowable::Show();
    ClickBlockController::SendMessageUpwards(GetEntity(), ClickBlockController::SHOW_OVERLAY);
    if (PageManager::main != nullptr) {
        UiSound::PlayOneShot(PageManager::main->showPaperSound, PAPER_VOLUME);
    }
}

void CanvasPage::Hide(Callback callback) {
    CanvasShowable::Hide(std::move(callback));
    ClickBlockController::SendMessageUpwards(GetEntity(), ClickBlockController::HIDE_OVERLAY);
    if (PageManager::main != nullptr) {
        UiSound::PlayOneShot(PageManager::main->hidePaperSound, PAPER_VOLUME);
    }
}

}  // namespace sixdice
