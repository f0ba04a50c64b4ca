/*
 * Drives a headless game with synthetic SDL input to check that taps select dice and that typing
 * reaches a text field. Mouse, Finger and Push only queue events; nothing reaches the game until
 * Frame drains the queue through WindowEvents and ticks the world. How a test spaces its Frame
 * calls therefore decides which events share a frame.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GameWorldFixture.h"
#include "app/game/GameFlow.h"
#include "app/game/WindowEvents.h"
#include "app/scene/GameScene.h"
#include "table/CameraRigController.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/MakePhantom.h"
#include "ui/widgets/TextField.h"

namespace sixdice::game {
namespace {

// Taps on the dice of a settled throw, sent as SDL events through SDL's own queue and the game's
// event routing, as the window's loop hands them over.
class WindowTapsTest : public GameWorldTest {
public:
    // The events subsystem alone gives a working queue, with no window or video driver.
    WindowTapsTest() { SDL_Init(SDL_INIT_EVENTS); }
    ~WindowTapsTest() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // SDL_PushEvent returns 1 when the event is queued, 0 when it is filtered out and a negative
    // number on error. A failed ASSERT leaves only this function, not the test that called it.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void Mouse(Uint32 type, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // SDL mouse positions are whole numbers, so the fraction is cut off: 123.7 becomes 123.
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        Push(e);
    }
    // Divides by the screen size because SDL touch positions are fractions: (270, 480) is sent as
    // (0.5, 0.5). The fixed finger id ties a lift to its press.
    void Finger(Uint32 type, Vec2 at) const {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / screen.x;
        e.tfinger.y = at.y / screen.y;
        Push(e);
    }
    // One frame of the window's loop: the queued events, then the tick.
    void Frame() {
        SDL_Event event;
        // The queue is emptied before the tick, so a press and release queued together are both
        // routed before the world moves on.
        while (SDL_PollEvent(&event) != 0) {
            events.Route(*world, event, screen, screen);
        }
        world->Tick();
    }
    bool Selected(const Entity& die) const {
        return die.GetComponent<DieStateController>()->isSelected.Get();
    }

    // Passed to Route as both sizes, so mouse points and drawable pixels coincide here.
    const Vec2 screen{540.0f, 960.0f};
    WindowEvents events;
};

// One way of tapping: send queues the events and runs the frames between them, and name identifies
// the case in a failure message.
struct TapKind {
    const char* name;
    std::function<void(WindowTapsTest&, Vec2)> send;
};

TEST_F(WindowTapsTest, EveryTapOnEveryDieOfASettledThrowSelectsOrReleasesIt) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    // The camera must be at rest too, or the screen point worked out for a die would be out of
    // date when the tap lands.
    ASSERT_TRUE(RunUntil([&] { return PersonToAct() && !world->Rig().IsMoving(); }, 120.0));
    const float dieSize = world->Content().tableData.dieSize;
    const std::vector<TapKind> kinds = {
        {"press and release in one frame",
         [](WindowTapsTest& t, Vec2 at) {
             t.Mouse(SDL_MOUSEBUTTONDOWN, at);
             t.Mouse(SDL_MOUSEBUTTONUP, at);
             t.Frame();
         }},
        {"press and release in separate frames",
         [](WindowTapsTest& t, Vec2 at) {
             t.Mouse(SDL_MOUSEBUTTONDOWN, at);
             t.Frame();
             t.Mouse(SDL_MOUSEBUTTONUP, at);
             t.Frame();
         }},
        {"release a few pixels away",
         [](WindowTapsTest& t, Vec2 at) {
             t.Mouse(SDL_MOUSEBUTTONDOWN, at);
             t.Frame();
             t.Mouse(SDL_MOUSEBUTTONUP, at + Vec2(3.0f, -2.0f));
             t.Frame();
         }},
        {"a finger, lifted in the same frame",
         [](WindowTapsTest& t, Vec2 at) {
             t.Finger(SDL_FINGERDOWN, at);
             t.Finger(SDL_FINGERUP, at + Vec2(2.0f, 2.0f));
             t.Frame();
         }},
        {"a finger, lifted a frame later",
         [](WindowTapsTest& t, Vec2 at) {
             t.Finger(SDL_FINGERDOWN, at);
             t.Frame();
             t.Finger(SDL_FINGERUP, at);
             t.Frame();
         }},
    };
    int sent = 0;
    int registered = 0;
    for (Entity* die : Person()->playerDiceSet.dice) {
        if (die->GetComponent<DiePhysicsHandler>()->State() != DieState::Active) {
            continue;
        }
        // The middle of the top face, where a person aims.
        const Entity* phantom = die->GetComponent<MakePhantom>()->phantomObject;
        // Half a die's size above the phantom's centre is its top face.
        const Vec2 at = world->ScreenPointOf(phantom->Position() + Vec3(0.0f, dieSize * 0.5f, 0.0f));
        for (const TapKind& kind : kinds) {
            // Each tap is judged against the state just before it, as taps alternate: a die that
            // starts unselected is selected by the first, released by the second, and ends
            // selected after the fifth.
            const bool before = Selected(*die);
            kind.send(*this, at);
            ++sent;
            const bool toggled = RunUntil([&] { return Selected(*die) != before; }, 0.5);
            registered += toggled ? 1 : 0;
            EXPECT_TRUE(toggled) << kind.name << " on " << die->name << " at " << at.x << "," << at.y;
        }
    }
    // Five kinds of tap on at least six dice make 30; without this, a loop that skipped every die
    // would pass.
    EXPECT_GE(sent, 5 * 6);
    EXPECT_EQ(registered, sent);
}

TEST_F(WindowTapsTest, TypedTextReachesTheFieldWithTheKeyboardAndNoShortcut) {
    ASSERT_TRUE(world);
    TextField* field = world->Multiplayer().address;
    ASSERT_NE(field, nullptr);
    field->Focus();
    for (const char* typed : {"10.0.0.", "7"}) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // SDL's text event holds a small fixed array; snprintf keeps within it and ends the
        // string.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
        Push(e);
    }
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    Push(back);
    Frame();
    EXPECT_EQ(field->Text(), "10.0.0.");
    SDL_Event enter = back;
    enter.key.keysym.sym = SDLK_RETURN;
    Push(enter);
    Frame();
    // Return makes the field give up the keyboard focus.
    EXPECT_FALSE(field->Focused());
}

}  // namespace
}  // namespace sixdice::game
