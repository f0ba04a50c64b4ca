/*
 * Builds small option, dialog and label widgets in a test scene, drives them by taps, direct calls
 * and elapsed frames, and checks what they mark, store, report and destroy. The automatic option
 * rows work over a PrefsStore on a file in a temporary folder, and a second store on the same path
 * shows what has reached the disk. Effects that take time show only after Frames or Seconds has
 * advanced the scene, so a check before such a call and one after it tell immediate effects from
 * delayed ones.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "support/FileFixtures.h"
#include "ui/common/EntityHelpers.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/AutomaticMultiSelect.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/DeveloperOnly.h"
#include "ui/widgets/MarchingEllipsis.h"
#include "ui/widgets/MultiSelect.h"
#include "ui/widgets/MyCanvasButton.h"
#include "ui/widgets/OptionRow.h"

namespace sixdice {
namespace {

class OptionSelectorsTest : public UiTest {
protected:
    OptionSelectorsTest() : prefs(FileSystem::Disk(), PrefsFile()) {}

    std::filesystem::path PrefsFile() const { return folder.Path() / "prefs.json"; }
    // The default of 2000 is the middle option, so a row without a stored value starts on index 1,
    // which neither a first-option nor a last-option fallback could produce.
    OptionRow ScoreRow() {
        return AddAutomaticOptionRow(root, "Row", "Points to win", "customGame.winningScore", 2000,
                                     {{"1,000", 1000}, {"2,000", 2000}, {"5,000", 5000}}, 0.0f, &prefs);
    }
    // Gives one flag per mark in child order, so a position in the result is an option index. Each
    // child must carry an Image, because the component is dereferenced without a check.
    static std::vector<bool> Marks(const OptionRow& row) {
        std::vector<bool> shown;
        for (Entity* mark : row.automatic->GetEntity().Children()) {
            shown.push_back(mark->GetComponent<ui2d::Image>()->Enabled());
        }
        return shown;
    }

    // Must stay above prefs: members are constructed in declaration order, and the store's path
    // comes from PrefsFile(), which reads this folder. Destruction runs in reverse, so the folder
    // also outlives the store.
    testing::TempFolder folder{"option-selectors"};
    PrefsStore prefs;
};

TEST_F(OptionSelectorsTest, AnAbsentKeyStartsOnTheDefaultAndAStoredValueOnItsOption) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int expectedOption;
        std::vector<bool> marks;
    };
    const Case cases[] = {
        {"absent", std::nullopt, 1, {false, true, false}},
        {"stored", 5000, 2, {false, false, true}},
        // A value no option carries (edited by hand): no option is marked.
        {"unknown", 1234, -1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        if (c.stored) {
            prefs.SetInt("customGame.winningScore", *c.stored);
        }
        // The store is filled before the row is built, so the row finds the value when it picks
        // its start: 5000 is the third option, hence index 2.
        OptionRow row = ScoreRow();
        Frames(1);
        EXPECT_EQ(row.automatic->currentOption, c.expectedOption);
        EXPECT_EQ(Marks(row), c.marks);
        scene.Destroy(*row.entity);
        Frames(1);
    }
}

TEST_F(OptionSelectorsTest, ATappedOptionIsMarkedAndItsValueIsOnDiskAtOnce) {
    OptionRow row = ScoreRow();
    Frames(1);
    int changes = 0;
    row.automatic->m_optionChanged.AddListener([&](int) { ++changes; });
    ASSERT_TRUE(TapOn(*row.buttons[2].entity));
    EXPECT_EQ(Marks(row), (std::vector<bool>{false, false, true}));
    // A separate store on the same path cannot see the first one's memory, so reading 5000 shows
    // that the tap itself wrote the file. A missing key would give the fallback 0.
    PrefsStore reread(FileSystem::Disk(), PrefsFile());
    EXPECT_EQ(reread.GetInt("customGame.winningScore", 0), 5000);
    // The option already chosen changes nothing.
    ASSERT_TRUE(TapOn(*row.buttons[2].entity));
    EXPECT_EQ(changes, 1);
}

TEST_F(OptionSelectorsTest, MultiSelectMarksOnlyTheChosenButtonAndReportsTheIndex) {
    OptionRow row = AddMultiSelectRow(root, "Row", "Shadows", {"On", "Off", "Maybe"}, 0.0f);
    std::vector<int> selected;
    row.multiSelect->m_OnSelect.AddListener([&](int index) { selected.push_back(index); });
    ASSERT_TRUE(TapOn(*row.buttons[1].entity));
    for (size_t i = 0; i < row.buttons.size(); ++i) {
        const auto* ring = row.buttons[i].entity->GetComponentInChildren<ui2d::Image>(true);
        EXPECT_EQ(ring->Enabled(), i == 1) << i;
    }
    // A selection made in code is reported to listeners just as a tap is, so 0 follows the tapped
    // 1 in the list.
    row.multiSelect->Select(0);
    EXPECT_EQ(selected, (std::vector<int>{1, 0}));
    EXPECT_EQ(row.multiSelect->activeButtonIndex, 0);
}

TEST_F(OptionSelectorsTest, TheEllipsisMarchesEveryFourTenthsOfASecond) {
    Entity& label = Pinned("Waiting", nullptr, Vec2(0.5f), Vec2(200.0f, 40.0f));
    label.AddComponent<ui2d::TextLabel>().text = "Waiting";
    label.AddComponent<MarchingEllipsis>();
    std::vector<std::string> seen;
    // The limit of 200 frames ends the loop if the text stops changing, so the test then fails on
    // a short list instead of hanging.
    for (int i = 0; i < 200 && seen.size() < 4; ++i) {
        Frames(1);
        const std::string& text = label.GetComponent<ui2d::TextLabel>()->text;
        // Records a text only when it differs from the last one recorded, or from the bare label
        // at the start. Frames that read "Waiting.", "Waiting.", "Waiting.." therefore add two
        // entries, not three.
        if (seen.empty() ? text != "Waiting" : text != seen.back()) {
            seen.push_back(text);
        }
    }
    // The fourth entry shows the wrap: after three dots the label goes back to one dot, not to the
    // bare word.
    EXPECT_EQ(seen, (std::vector<std::string>{"Waiting.", "Waiting..", "Waiting...", "Waiting."}));
}

TEST_F(OptionSelectorsTest, ACanvasButtonGreysItsLabelWhenDisabledAndWarnsWithoutALabel) {
    widgets::ButtonParts parts =
        widgets::AddButton(root, "Play", "Play", widgets::PrimaryButton(), Vec2(0.5f), Vec2(200.0f, 80.0f));
    auto& button = parts.entity->AddComponent<MyCanvasButton>();
    const ui2d::Color original = parts.label->color;
    button.Disable();
    EXPECT_FALSE(parts.button->Interactable());
    // Disabling takes only the alpha from the button's disabled colour; the red channel keeps the
    // label's own value. Enable must then bring back the exact original colour.
    EXPECT_FLOAT_EQ(parts.label->color.a, parts.button->colors.disabledColor.a);
    EXPECT_FLOAT_EQ(parts.label->color.r, original.r);
    button.Enable();
    EXPECT_TRUE(parts.button->Interactable());
    EXPECT_EQ(parts.label->color, original);
    button.SetText("Again");
    EXPECT_EQ(parts.label->text, "Again");

    Entity& bare = Pinned("Bare", nullptr, Vec2(0.5f), Vec2(10.0f));
    bare.AddComponent<ui2d::Button>();
    LogCapture log;
    bare.AddComponent<MyCanvasButton>().SetText("x");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "`text` is null"));
}

TEST_F(OptionSelectorsTest, AConfirmedQuestionActsOnceTheDialogHasGoneAndACancelledOneNever) {
    ConfirmDialogScreen confirm = BuildConfirmDialog(root, "Confirm");
    Frames(1);
    int confirmed = 0;
    int cancelled = 0;
    confirm.dialog->Ask(
        "Sure?", "Yes", [&] { ++confirmed; }, [&] { ++cancelled; });
    // The dialog gets time to arrive before its button is tapped.
    Seconds(0.6);
    ASSERT_TRUE(TapOn(*confirm.confirm.entity));
    EXPECT_EQ(confirmed, 0) << "acts only after the slide away";
    Seconds(0.6);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(confirm.dialog->IsAsking());

    confirm.dialog->Ask(
        "Sure?", "Yes", [&] { ++confirmed; }, [&] { ++cancelled; });
    Seconds(0.6);
    ASSERT_TRUE(TapOn(*confirm.cancel.entity));
    Seconds(0.6);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 1);
    // A late second answer to a question no longer asked does nothing.
    confirm.dialog->Confirm();
    // Confirmed actions run after a delay, so the count means something only once that delay has
    // passed; checked at once, it would still be 1 even if a second action were waiting.
    Seconds(0.6);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(OptionSelectorsTest, DestroyChildrenTakesThoseBelowTheLimitOrAll) {
    struct Case {
        int limit;
        std::vector<std::string> left;
    };
    // The limit counts children from the front: 2 takes "a" and "b" and leaves "c", 5 exceeds the
    // three children and takes them all, 0 takes none, and -1 means no limit.
    for (const Case& c : {Case{2, {"c"}}, Case{-1, {}}, Case{5, {}}, Case{0, {"a", "b", "c"}}}) {
        SCOPED_TRACE(c.limit);
        Entity& parent = Pinned("Parent", nullptr, Vec2(0.5f), Vec2(10.0f));
        for (const char* name : {"a", "b", "c"}) {
            Pinned(name, &parent, Vec2(0.5f), Vec2(1.0f));
        }
        EntityHelpers::DestroyChildren(parent, c.limit);
        Frames(1);
        std::vector<std::string> left;
        for (const Entity* child : parent.Children()) {
            left.push_back(child->name);
        }
        EXPECT_EQ(left, c.left);
        scene.Destroy(parent);
        Frames(1);
    }
}

TEST_F(OptionSelectorsTest, DeveloperToolsShowOnlyInADevelopmentBuildAndWantTheirMark) {
    // The build flag is static and outlives this test, so its value is kept here and put back at
    // the end.
    const bool development = DeveloperOnly::IsDevelopmentBuild();
    for (const bool build : {false, true}) {
        SCOPED_TRACE(build ? "development" : "release");
        // Set before the components are added, because their effect on the entity is checked
        // straight away, with no frame in between.
        DeveloperOnly::SetDevelopmentBuild(build);
        LogCapture log;
        Entity& marked = Pinned("[Dev] Delete", nullptr, Vec2(0.5f), Vec2(10.0f));
        marked.AddComponent<DeveloperOnly>();
        EXPECT_EQ(marked.ActiveSelf(), build);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        Entity& unmarked = Pinned("Delete", nullptr, Vec2(0.5f), Vec2(10.0f));
        unmarked.AddComponent<DeveloperOnly>();
        EXPECT_EQ(unmarked.ActiveSelf(), build);
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Developer Only script applied to apparently non-developer object: Delete"));
    }
    // Reached even when a check above fails, since EXPECT macros carry on where ASSERT macros
    // would return and leave the flag changed for later tests.
    DeveloperOnly::SetDevelopmentBuild(development);
}

}  // namespace
}  // namespace sixdice
