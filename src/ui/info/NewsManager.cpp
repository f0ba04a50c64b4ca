/*
 * Opens the news page once per release and fills it with one entity per block. What has been seen
 * is kept as a single number in the prefs store, so release numbers must grow for the page to open
 * again.
 */
#include "ui/info/NewsManager.h"

#include "platform/core/Entity.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/RectTransform.h"
#include "progression/Constants.h"
#include "ui/common/EntityHelpers.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

void NewsManager::Start() {
    if (!openWhenNew) {
        return;
    }
    PrefsStore& store = prefs != nullptr ? *prefs : PrefsStore::Default();
    const auto key = Constants::PLAYER_PREFS::LAST_NEWS_RELEASE_SEEN;
    // An equal number counts as seen: with 3 stored, release 3 stays shut and release 4 opens.
    if (store.GetInt(key, 0) >= currentNewsRelease) {
        return;
    }
    if (auto* page = GetEntity().GetComponent<CanvasPage>()) {
        page->Show();
    }
    store.SetInt(key, currentNewsRelease);
    store.Flush();
}

void NewsManager::BuildNewsUI() {
    if (newsContentContainer == nullptr) {
        return;
    }
    // The old children go first, so a second call rebuilds the list instead of doubling it.
    EntityHelpers::DestroyChildren(*newsContentContainer);
    float top = 0.0f;
    for (auto block = newNewsBlocks.rbegin(); block != newNewsBlocks.rend(); ++block) {
        Entity& entity = newsBlockTemplate.Instantiate(GetScene(), newsContentContainer);
        entity.name = (*block)->title;
        if (auto* place = entity.GetComponent<ui2d::RectTransform>()) {
            place->anchoredPosition.y = top;
            // With spacing 16 and heights 100 and 80, the first three blocks start at 0, 116 and
            // 212.
            top += place->sizeDelta.y + blockSpacing;
        }
        if (auto* manager = entity.GetComponent<NewsBlockManager>()) {
            manager->Fill(**block);
        }
    }
}

}  // namespace sixdice
