#pragma once

#include <string>

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class AboutPage;
class CanvasPage;
class Entity;
class NewsManager;
struct NewsRelease;

// The about page: the game's name, the version or shader level line (tap it for the other), the
// forum link and a close button.
struct AboutScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    AboutPage* about = nullptr;
    widgets::ButtonParts debugInfo;
    widgets::ButtonParts forum;
    ui2d::TextLabel* forumNote = nullptr;
    widgets::ButtonParts news;
    widgets::ButtonParts close;
};

AboutScreen BuildAboutPage(Entity& pagesLayer, const std::string& forumUrl, int graphicsShaderLevel);

// The news page: the blocks of this release, newest on top.
struct NewsScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    NewsManager* manager = nullptr;
    Entity* content = nullptr;
    widgets::ButtonParts close;
};

NewsScreen BuildNewsPage(Entity& pagesLayer, const NewsRelease& release);

}  // namespace sixdice
