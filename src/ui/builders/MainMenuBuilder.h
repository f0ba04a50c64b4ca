#pragma once

#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasShowable;
class Entity;

// The main menu's own screen over the menu dice: the title and a button for every page. It is not a
// page, so the dice in the middle stay tappable while it shows.
struct MainMenuScreen {
    Entity* entity = nullptr;
    CanvasShowable* showable = nullptr;
    widgets::ButtonParts quickGame;
    widgets::ButtonParts customGame;
    widgets::ButtonParts multiplayer;
    widgets::ButtonParts collection;
    widgets::ButtonParts statistics;
    widgets::ButtonParts settings;
    widgets::ButtonParts howToPlay;
    widgets::ButtonParts about;
};

MainMenuScreen BuildMainMenu(Entity& pagesLayer);

}  // namespace sixdice
