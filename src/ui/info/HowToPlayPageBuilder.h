#pragma once

#include <vector>

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;

namespace ui2d {
class TextLabel;
}

// The rules in two sheets: what scores, drawn with dice, and how a turn goes (bust, hot dice,
// banking, points to start, head start).
struct HowToPlayScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    std::vector<Entity*> sheets;
    ui2d::TextLabel* sheetNumber = nullptr;
    widgets::ButtonParts previous;
    widgets::ButtonParts next;
    widgets::ButtonParts close;
};

HowToPlayScreen BuildHowToPlayPage(Entity& pagesLayer);

}  // namespace sixdice
