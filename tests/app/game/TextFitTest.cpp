/*
 * Plays through the menu pages and one split-screen game on a renderer that shows nothing, and
 * checks by arithmetic that texts stay inside their panels, clear of each other and of boxes drawn
 * later. The fixture builds a world on a scratch data folder and advances it with manual ticks.
 * Each check walks an entity tree once, gathering texts and drawn boxes with a shared visiting
 * number, then compares their window rectangles. The test repeats for several screen sizes. Pages
 * must be open and settled before they are checked, since inactive entities are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "match/GameHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Entity.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/TextRasterizer.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/PlayerData.h"
#include "progression/PlayerDataInterface.h"
#include "ui/collection/DieCollectionCard.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/ConfirmDialog.h"

namespace sixdice::game {
namespace {

// Numbers are cut to whole pixels, as in "12,40 200x30", so a miss by a fraction of a pixel can
// print as rectangles that seem to fit.
std::string Describe(const ui2d::Rect& r) {
    return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

// Every text of every page as the renderer sets it (the font's real width, one size smaller when it
// is wider than its box), against the panel it sits on: inside it with room to spare, and never on
// another text of the same page.
class TextFitTest : public ::testing::TestWithParam<Vec2> {
protected:
    TextFitTest() : renderer(GetParam()) {
        // The screen size is part of the name, so the instances for different sizes do not share a
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("sixdice-textfit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + std::to_string(static_cast<int>(GetParam().x)) + "x" +
                  std::to_string(static_cast<int>(GetParam().y)));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The folder and the audio output are set before the world is created, so that it starts
        // on the empty scratch folder and the silent output.
        DataFolder::SetOverride(folder);
        AudioOutput::SetCurrent(&audio);
        world = GameWorld::Create(clock, renderer, renderer.ScreenSize(), 5);
        // A constructor cannot use gtest's fatal assertions, so a failed creation is let through
        // here and the test body asserts on the pointer first.
        if (world) {
            world->Tick();
        }
    }
    ~TextFitTest() override {
        // The world goes first, while the folder and audio output it was created with are still in
        // place; the folder is deleted last.
        world.reset();
        AudioOutput::SetCurrent(nullptr);
        DataFolder::ClearOverride();
        std::filesystem::remove_all(folder);
    }
    // Checks the condition before each tick and once more after the last, so a condition already
    // true costs no tick. A limit of 20 seconds is at most 1200 ticks.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0); ++i) {
            if (done()) {
                return true;
            }
            world->Tick();
        }
        return done();
    }
    // Sixty ticks to the second, matching the clock's step; the added half rounds to the nearest
    // tick, so 0.5 gives 30.
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            world->Tick();
        }
    }

    // One visible text as it would be set: its words, its path in the tree, the estimated
    // rectangle of its letters and the rectangle of its panel, both in window pixels.
    struct SetText {
        std::string text;
        std::string where;
        ui2d::Rect drawn;
        ui2d::Rect panel;
        // Set one size smaller than authored, to fit its box.
        bool shrunk = false;
        // The entity's place in the walk, parents before children. A higher number is taken as
        // drawn later, hence on top.
        size_t order = 0;
        const Entity* entity = nullptr;
    };
    struct DrawnBox {
        ui2d::Rect rect;
        size_t order = 0;
        const Entity* entity = nullptr;
    };

    // The panel of a text: the nearest element, itself included, that draws a box or a picture.
    const Entity* PanelOf(const Entity& label) const {
        for (const Entity* e = &label; e != nullptr; e = e->Parent()) {
            const auto* image = e->GetComponent<ui2d::Image>();
            // A fully transparent image draws nothing, so the search goes on to the parent.
            if (image != nullptr && image->color.a > 0.0f) {
                return e;
            }
        }
        return nullptr;
    }

    void Collect(const Entity& e, std::vector<SetText>& found) {
        // An inactive entity hides its whole subtree, so neither its boxes nor its children's
        // texts are gathered.
        if (!e.ActiveSelf()) {
            return;
        }
        // Counted once per entity, before its image and label are read, so a box and a text on the
        // same entity share a number and the box never counts as drawn after the text.
        ++order_;
        if (const auto* image = e.GetComponent<ui2d::Image>(); image != nullptr && image->color.a > 0.0f) {
            if (const std::optional<ui2d::Rect> r = world->Canvas().WindowRectOf(e)) {
                boxes_.push_back({*r, order_, &e});
            }
        }
        const auto* label = e.GetComponent<ui2d::TextLabel>();
        const ui2d::Canvas& canvas = world->Canvas();
        if (label != nullptr && !label->text.empty() && label->color.a > 0.0f) {
            const std::optional<ui2d::Rect> box = canvas.WindowRectOf(e);
            const Entity* panel = PanelOf(e);
            // A text with no drawn box behind it is measured against its own box instead.
            const std::optional<ui2d::Rect> panelBox = panel != nullptr ? canvas.WindowRectOf(*panel) : box;
            if (box && panelBox) {
                int pixels = static_cast<int>(std::round(label->fontSize * canvas.ScaleFactor()));
                render::Image set = text.Render(label->text, pixels, true);
                // The first rendering only measures. If the text is too wide, the size is scaled
                // by the ratio of the widths: 30 pixels for a text 200 wide in a box of 160
                // becomes 24. It is then rendered again, because the width at the new size need
                // not scale exactly.
                const bool shrunk = set.width > box->width && box->width > 0.0f;
                if (shrunk) {
                    pixels = static_cast<int>(pixels * box->width / static_cast<float>(set.width));
                    set = text.Render(label->text, std::max(pixels, 4), true);
                }
                const float width = static_cast<float>(set.width);
                // Left-aligned text keeps the box's left edge. For a text 60 wide in a box 100
                // wide at x 40, centring gives 60 and right alignment gives 80.
                float x = box->x;
                if (label->align == ui2d::TextAlign::Center) {
                    x += (box->width - width) * 0.5f;
                } else if (label->align == ui2d::TextAlign::Right) {
                    x += box->width - width;
                }
                // The letters' own height: a line's cap to baseline is about seven tenths of its size.
                const float ink = static_cast<float>(pixels) * 0.72f;
                // The letters are centred vertically: at 30 pixels the ink is 21.6 high, so a box
                // 40 high leaves 9.2 above it.
                const float y = box->y + (box->height - ink) * 0.5f;
                std::string where;
                // Climbs to the top of the tree, putting each name in front, so the path reads
                // from root to label. CheckTexts looks for "/Line " in it to recognise a
                // paragraph's lines.
                for (const Entity* a = &e; a != nullptr; a = a->Parent()) {
                    where = a->name + (where.empty() ? "" : "/" + where);
                }
                found.push_back(
                    {label->text, where, ui2d::Rect{x, y, width, ink}, *panelBox, shrunk, order_, &e});
            }
        }
        for (const Entity* child : e.Children()) {
            Collect(*child, found);
        }
    }

    // Every box and picture of a page stays on the page's card.
    void CheckOnCard(const Entity& card, const Entity& e, const std::string& page) {
        if (!e.ActiveSelf()) {
            return;
        }
        const auto* image = e.GetComponent<ui2d::Image>();
        const std::optional<ui2d::Rect> outer = world->Canvas().WindowRectOf(card);
        const std::optional<ui2d::Rect> inner = world->Canvas().WindowRectOf(e);
        // The card itself is exempt, and an entity that draws nothing is passed over, though its
        // children are still checked. There is no tolerance: touching the edge is allowed,
        // crossing it is not.
        if (&e != &card && image != nullptr && image->color.a > 0.0f && outer && inner) {
            EXPECT_TRUE(inner->x >= outer->x && inner->y >= outer->y &&
                        inner->x + inner->width <= outer->x + outer->width &&
                        inner->y + inner->height <= outer->y + outer->height)
                << page << ": " << e.name << " at " << Describe(*inner) << " leaves the card at "
                << Describe(*outer);
        }
        for (const Entity* child : e.Children()) {
            CheckOnCard(card, *child, page);
        }
    }

    // Checks the texts under `root` as they stand now; with `oneSize`, no paragraph's line may be set
    // smaller than the others.
    void CheckTexts(const Entity& root, const std::string& page, bool oneSize = false) {
        SCOPED_TRACE(page);
        std::vector<SetText> found;
        // The boxes and the counter are members that outlive a call, so they are cleared here;
        // otherwise boxes of the previous page would be compared with this page's texts.
        boxes_.clear();
        order_ = 0;
        Collect(root, found);
        // Nothing drawn after a text covers it.
        for (const SetText& t : found) {
            for (const DrawnBox& box : boxes_) {
                // The text's own entity and its ancestors count as lying behind it. A box on a
                // child of the label does not, and fails if it overlaps.
                bool ancestor = false;
                for (const Entity* a = t.entity; a != nullptr; a = a->Parent()) {
                    ancestor = ancestor || a == box.entity;
                }
                const ui2d::Rect& a = t.drawn;
                const ui2d::Rect& b = box.rect;
                // The comparisons are strict, so rectangles that merely share an edge do not
                // overlap.
                const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                                     b.y < a.y + a.height;
                EXPECT_FALSE(box.order > t.order && !ancestor && overlap)
                    << "\"" << t.text << "\" (" << t.where << ") is covered by " << box.entity->name << " at "
                    << Describe(b);
            }
        }
        for (const SetText& t : found) {
            const bool paragraphLine = t.where.find("/Line ") != std::string::npos;
            EXPECT_FALSE(oneSize && paragraphLine && t.shrunk)
                << "\"" << t.text << "\" (" << t.where << ") is set smaller than the rest of its paragraph";
        }
        // Without this, a page that is closed or empty would pass, as the loops would have nothing
        // to compare.
        EXPECT_FALSE(found.empty());
        // Three canvas units at each side, 6 pixels at a scale of 2. Above and below, the letters
        // need only stay within the panel.
        const float room = 3.0f * world->Canvas().ScaleFactor();
        for (const SetText& t : found) {
            const bool inside = t.drawn.x >= t.panel.x + room &&
                                t.drawn.x + t.drawn.width <= t.panel.x + t.panel.width - room &&
                                t.drawn.y >= t.panel.y &&
                                t.drawn.y + t.drawn.height <= t.panel.y + t.panel.height;
            EXPECT_TRUE(inside) << "\"" << t.text << "\" (" << t.where << ") at " << Describe(t.drawn)
                                << " touches or leaves its panel at " << Describe(t.panel);
        }
        for (size_t i = 0; i < found.size(); ++i) {
            // Starting after i compares each pair once and never a text with itself.
            for (size_t j = i + 1; j < found.size(); ++j) {
                const ui2d::Rect& a = found[i].drawn;
                const ui2d::Rect& b = found[j].drawn;
                const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                                     b.y < a.y + a.height;
                EXPECT_FALSE(overlap)
                    << "\"" << found[i].text << "\" (" << found[i].where << ") lies on \"" << found[j].text
                    << "\" (" << found[j].where << ") at " << Describe(a) << " and " << Describe(b);
            }
        }
    }

    std::filesystem::path folder;
    // One tick's step; RunUntil and Seconds assume the same sixty per second, so they change
    // together.
    ManualClock clock{1.0 / 60.0};
    render::NullRenderer renderer;
    NullAudioOutput audio;
    render::TextRasterizer text;
    std::vector<DrawnBox> boxes_;
    size_t order_ = 0;
    std::unique_ptr<GameWorld> world;
};

TEST_P(TextFitTest, EveryPagesTextsFitTheirPanelsAndNeverOverlap) {
    ASSERT_TRUE(world);
    ASSERT_TRUE(text.Available()) << "the interface font is missing";
    CheckTexts(*world->MainMenu().entity, "menu");
    // A die won, to be chosen on the collection page.
    PlayerData record = world->PlayerDataGateway().Load(false);
    // Saved before the collection page is opened, so that the page loads it and the second card
    // has a die to choose.
    record.diceCollection.push_back(PlayerCollectedDie{"crimson", 1});
    ASSERT_TRUE(world->PlayerDataGateway().Save(record));
    for (const std::string name :
         {"custom", "collection", "settings", "statistics", "howtoplay", "about", "news"}) {
        world->ShowPage(name);
        Seconds(1.0);
        const MenuPages& pages = world->Pages();
        // The last branch takes any name not matched above, so a page added to the list needs its
        // own branch or the news page is checked in its place.
        const CanvasPage* page = name == "custom"       ? pages.customGame.page
                                 : name == "collection" ? pages.collection.page
                                 : name == "settings"   ? pages.settings.page
                                 : name == "statistics" ? pages.statistics.page
                                 : name == "howtoplay"  ? pages.howToPlay.page
                                 : name == "about"      ? pages.about.page
                                                        : pages.news.page;
        const Entity* root = &page->GetEntity();
        if (name == "collection") {
            // The chosen die's name under its picture.
            pages.collection.cards[1]->button->m_OnClick.Invoke();
            Seconds(0.5);
        }
        // A paragraph of news reads in one size.
        CheckTexts(*root, name, name == "news");
        CheckOnCard(*root, *root, name);
        if (name == "howtoplay") {
            // The first sheet was checked with the page as it opened, so this starts at index 1.
            // Just one sheet is active at a time, because texts of stacked sheets would be
            // reported as overlapping.
            for (size_t sheet = 1; sheet < pages.howToPlay.sheets.size(); ++sheet) {
                for (size_t other = 0; other < pages.howToPlay.sheets.size(); ++other) {
                    pages.howToPlay.sheets[other]->SetActive(other == sheet);
                }
                CheckTexts(*root, "howtoplay sheet " + std::to_string(sheet + 1));
            }
        }
        // Closes the page and lets it settle before the next one is opened.
        world->Back();
        Seconds(1.0);
    }
    // In a game: the pause page, the question before giving up, and the results it leads to.
    world->Flow().StartSplitScreenGame();
    // The singleton is tested for null first, since the wait begins before a game handler is sure
    // to exist.
    ASSERT_TRUE(RunUntil(
        [&] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress; }, 20.0));
    Seconds(1.5);
    world->Back();
    Seconds(1.0);
    CheckTexts(*world->Interface().pauseMenu.entity, "pause");
    world->Interface().pauseMenu.controller->Concede();
    Seconds(1.5);
    CheckTexts(*world->Pages().confirm.entity, "confirm");
    world->Pages().confirm.dialog->Confirm();
    ASSERT_TRUE(RunUntil([&] { return world->Interface().overlays.exit.entity->ActiveInHierarchy(); }, 10.0));
    const PostGameOverlays& overlays = world->Interface().overlays;
    // Takes whichever sign the game's end brought up; the hidden one would yield no texts and fail
    // the check for emptiness.
    CheckTexts(*(overlays.victorySign->ActiveInHierarchy() ? overlays.victorySign : overlays.defeatSign),
               "results");
    CheckTexts(*overlays.exit.entity, "results' exit");
}

// Three sizes share the 9:16 shape at different scales; the last is taller at the same width as
// the third.
INSTANTIATE_TEST_SUITE_P(Phones, TextFitTest,
                         ::testing::Values(Vec2(540.0f, 960.0f), Vec2(720.0f, 1280.0f),
                                           Vec2(1080.0f, 1920.0f), Vec2(1080.0f, 2400.0f)),
                         [](const ::testing::TestParamInfo<Vec2>& info) {
                             // The casts give names such as 540x960; a decimal point is not
                             // allowed in a gtest parameter name.
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
}  // namespace sixdice::game
