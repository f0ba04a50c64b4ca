#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EntityTemplate.h"
#include "ui/info/NewsBlock.h"

namespace sixdice {

class Entity;
class PrefsStore;

// The news page opens by itself once for every release of news newer than the last one seen.
class NewsManager : public Component {
public:
    EntityTemplate newsBlockTemplate;
    EntityTemplate buttonTemplate;
    Entity* newsContentContainer = nullptr;
    int currentNewsRelease = 0;
    std::vector<std::shared_ptr<const NewsBlock>> newNewsBlocks;
    // Blocks stack down the container, newest on top, this far apart.
    float blockSpacing = 16.0f;
    // Off: the page opens only when asked.
    bool openWhenNew = true;
    // Null: the game's default store.
    PrefsStore* prefs = nullptr;

    void BuildNewsUI();

protected:
    void Start() override;
};

}  // namespace sixdice
