/*
 * Builds one menu in memory and times the two things a canvas does with it: turning the element
 * tree into a draw list, and taking a finger's press and release on a card. MenuPage owns the
 * clock and the scene, and its constructor creates the whole tree once, before timing starts. Each
 * element goes through Add, which gives it the RectTransform that Label and the Stretch calls then
 * rely on. Both benchmarks run all their iterations on that one page.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/CanvasGroup.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/Slider.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice::ui2d {
namespace {

// A settings-like page over the tap blocker: title, three option rows of buttons, a volume slider,
// a page of collection cards and a close button; about a hundred elements, as the real menus have.
class MenuPage {
public:
    MenuPage() : scene_(clock_), canvas_(scene_.CreateEntity("Canvas").AddComponent<Canvas>()) {
        // Fixes the scale between window pixels and canvas units; the tap benchmark counts on two
        // pixels to a unit at this size.
        canvas_.SetWindowSize(Vec2(1080.0f, 2400.0f));
        Entity& root = canvas_.GetEntity();
        Entity& blocker = Add("Blocker", root);
        // Add has pinned the element at its default size, and Stretch replaces that with the
        // parent's area.
        blocker.GetComponent<RectTransform>()->Stretch();
        blocker.AddComponent<Image>().color = Color{0, 0, 0, 0.4f};

        Entity& page = Add("Page", root);
        page.GetComponent<RectTransform>()->Stretch(20.0f);
        page.AddComponent<CanvasGroup>().alpha = 0.9f;
        page.AddComponent<Image>().cornerRadius = 16.0f;
        Label(Add("Title", page, Vec2(0.5f, 0.0f), Vec2(400, 60), Vec2(0, 20)), "Settings");

        for (int row = 0; row < 3; ++row) {
            // The rows start 90 units apart, at y = 110, 200 and 290.
            Entity& rowEntity =
                Add("Row", page, Vec2(0.5f, 0.0f), Vec2(460, 70), Vec2(0, 110.0f + 90.0f * row));
            Label(Add("RowLabel", rowEntity, Vec2(0.0f, 0.5f), Vec2(140, 60)), "Option");
            for (int option = 0; option < 3; ++option) {
                // Offsets of 160, 260 and 360 leave the first part of the row to its label; the
                // last button ends at 450 of the row's 460 units.
                Entity& button = Add("Option", rowEntity, Vec2(0.0f, 0.5f), Vec2(90, 60),
                                     Vec2(160.0f + 100.0f * option, 0));
                button.AddComponent<Image>().cornerRadius = 10.0f;
                button.AddComponent<Button>();
                Entity& selected = Add("Selected", button);
                selected.GetComponent<RectTransform>()->Stretch(4.0f);
                // Every option has a mark, but only the first one in each row is enabled; the
                // others stay in the tree with their image switched off.
                selected.AddComponent<Image>().SetEnabled(option == 0);
                Label(Add("Text", button), "On");
            }
        }

        Entity& sliderEntity = Add("Volume", page, Vec2(0.5f, 0.0f), Vec2(400, 40), Vec2(0, 400));
        sliderEntity.AddComponent<Image>();
        auto& slider = sliderEntity.AddComponent<Slider>();
        Entity& fill = Add("Fill", sliderEntity);
        fill.GetComponent<RectTransform>()->Stretch();
        fill.AddComponent<Image>();
        Entity& handle = Add("Handle", sliderEntity, Vec2(0.0f, 0.5f), Vec2(40, 40));
        handle.AddComponent<Image>().cornerRadius = 20.0f;
        // Both parts are connected before SetValue, so the slider already has them when its value
        // changes.
        slider.fillRect = fill.GetComponent<RectTransform>();
        slider.handleRect = handle.GetComponent<RectTransform>();
        slider.SetValue(0.6f);

        for (int card = 0; card < 6; ++card) {
            // Three columns and two rows: card 4 is in column 1 of row 1, at (190, 700).
            Entity& cardEntity = Add("Card", page, Vec2(0.0f, 0.0f), Vec2(150, 200),
                                     Vec2(30.0f + 160.0f * (card % 3), 480.0f + 220.0f * (card / 3)));
            cardEntity.AddComponent<Image>().cornerRadius = 12.0f;
            cardEntity.AddComponent<Button>();
            Entity& picture = Add("Picture", cardEntity, Vec2(0.5f, 0.0f), Vec2(120, 120), Vec2(0, 10));
            picture.AddComponent<Image>().imageId = "die-classic";
            Label(Add("Name", cardEntity, Vec2(0.5f, 1.0f), Vec2(140, 30), Vec2(0, -30)), "Classic");
            Entity& bubble = Add("Count", cardEntity, Vec2(1.0f, 0.0f), Vec2(36, 36));
            bubble.AddComponent<Image>().cornerRadius = 18.0f;
            Label(Add("CountText", bubble), "x3");
            // Enabled for cards 4 and 5 only; the other four carry the element with a disabled
            // image.
            Add("Lock", cardEntity, Vec2(0.5f), Vec2(60, 60)).AddComponent<Image>().SetEnabled(card > 3);
        }

        // Anchored to the top right corner, so the negative x moves it inwards.
        Entity& close = Add("Close", page, Vec2(1.0f, 0.0f), Vec2(70, 70), Vec2(-10, 10));
        close.AddComponent<Image>().cornerRadius = 35.0f;
        close.AddComponent<Button>();
        Label(Add("X", close), "X");
    }

    Canvas& GetCanvas() { return canvas_; }

private:
    // Anchors are fractions of the parent with y growing downwards, so (0.5, 1.0) is the middle of
    // the bottom edge. Without further arguments the element is 100 by 100 at the centre.
    Entity& Add(const std::string& name, Entity& parent, Vec2 anchor = Vec2(0.5f), Vec2 size = Vec2(100.0f),
                Vec2 position = Vec2(0.0f)) {
        Entity& e = scene_.CreateEntity(name, &parent);
        e.AddComponent<RectTransform>().Pin(anchor, size, position);
        return e;
    }
    // Needs an entity made by Add, as the RectTransform is used without a null test.
    static void Label(Entity& e, const std::string& text) {
        e.GetComponent<RectTransform>()->Stretch();
        e.AddComponent<TextLabel>().text = text;
    }

    // Declared in the order of construction: the scene takes the clock, and the canvas lives in an
    // entity of the scene.
    ManualClock clock_;
    Scene scene_;
    Canvas& canvas_;
};

void BM_BuildMenuPageDrawList(benchmark::State& state) {
    MenuPage page;
    DrawList list;
    for (auto _ : state) {
        // The list is reused, so it has to be emptied first; otherwise the item count reported at
        // the end would grow with the iterations.
        list.Clear();
        page.GetCanvas().BuildDrawList(list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_BuildMenuPageDrawList);

void BM_TapOnMenuPage(benchmark::State& state) {
    MenuPage page;
    Canvas& canvas = page.GetCanvas();
    // The centre of the first card in window pixels: page margin 20, card offset (30, 480) and
    // half the card's size (75, 100) make (125, 600), doubled to (250, 1200). Changing the margin,
    // the card layout or the window size means changing this too.
    const Vec2 onCard(2.0f * (20.0f + 30.0f + 75.0f), 2.0f * (20.0f + 480.0f + 100.0f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas.HandlePointerEvent({PointerEvent::Type::Down, onCard, 0}));
        // Same point and same pointer id as the press, so each iteration is a complete tap and
        // leaves no finger down for the next.
        benchmark::DoNotOptimize(canvas.HandlePointerEvent({PointerEvent::Type::Up, onCard, 0}));
    }
}
BENCHMARK(BM_TapOnMenuPage);

}  // namespace
}  // namespace sixdice::ui2d
