/*
 * Turns small trees of interface elements into draw lists and checks the order, opacity and size
 * of the items. The canvas walks its tree, passes group opacity and scale down to the children,
 * and appends an item for whatever can be seen. The list is not emptied by the canvas, so a caller
 * that reuses it must clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui2d/CanvasGroup.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice::ui2d {
namespace {

// Reduces the list to readable names, so a wrong order shows up as text in the failure message.
std::vector<std::string> Order(const DrawList& list) {
    std::vector<std::string> order;
    for (const DrawItem& item : list.items) {
        order.push_back(item.kind == DrawItem::Kind::Text ? item.text : item.imageId);
    }
    return order;
}

TEST_F(UiFixture, DrawsBackToFrontParentsBeforeChildren) {
    Entity& a = FullScreen("A");
    a.AddComponent<Image>().imageId = "a";
    Entity& a1 = FullScreen("A1", &a);
    a1.AddComponent<Image>().imageId = "a1";
    Entity& a1Label = FullScreen("A1Label", &a1);
    a1Label.AddComponent<TextLabel>().text = "a1 label";
    Entity& b = FullScreen("B");
    b.AddComponent<Image>().imageId = "b";
    Entity& hidden = FullScreen("Hidden", &b);
    hidden.AddComponent<Image>().imageId = "hidden";
    // Three ways to stay out of the list follow: an inactive entity, a disabled component and a
    // label without text.
    hidden.SetActive(false);
    Entity& off = FullScreen("Off", &b);
    off.AddComponent<Image>().imageId = "off";
    off.GetComponent<Image>()->SetEnabled(false);
    FullScreen("EmptyLabel", &b).AddComponent<TextLabel>();

    DrawList list;
    canvas.BuildDrawList(list);
    // A's whole branch comes before its later sibling B, so B covers everything in it.
    EXPECT_EQ(Order(list), (std::vector<std::string>{"a", "a1", "a1 label", "b"}));
    EXPECT_EQ(list.items[0].kind, DrawItem::Kind::Image);

    // Appends: a second canvas can add its items on top.
    canvas.BuildDrawList(list);
    // Four items from the first pass and the same four again.
    EXPECT_EQ(list.items.size(), 8u);
}

TEST_F(UiFixture, AlphaGroupsMultiplyDownAndInvisibleItemsAreSkipped) {
    Entity& page = FullScreen("Page");
    auto& pageGroup = page.AddComponent<CanvasGroup>();
    pageGroup.alpha = 0.5f;
    auto& panel = page.AddComponent<Image>();
    panel.color = Color{1, 1, 1, 0.8f};
    Entity& inner = FullScreen("Inner", &page);
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& label = inner.AddComponent<TextLabel>();
    label.text = "Hi";
    label.color = Color{0.1f, 0.2f, 0.3f, 1.0f};

    DrawList list;
    canvas.BuildDrawList(list);
    ASSERT_EQ(list.items.size(), 2u);
    // A group also acts on graphics of its own entity: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(list.items[0].color.a, 0.4f);
    // Both groups apply here: 1 * 0.5 * 0.5 = 0.25. The colour channels are left alone.
    EXPECT_FLOAT_EQ(list.items[1].color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.items[1].color.r, 0.1f);

    pageGroup.alpha = 0.0f;
    // Without this the two items of the first pass would still be there.
    list.Clear();
    canvas.BuildDrawList(list);
    EXPECT_TRUE(list.items.empty());
}

TEST_F(UiFixture, SizesScaleWithTheCanvas) {
    // Twice the 540 x 960 reference in both directions, so the scale is 2 and positions, sizes,
    // corner radius and font size all double.
    canvas.SetWindowSize(Vec2(1080.0f, 1920.0f));
    Entity& card = Element("Card", nullptr, Vec2(0, 0), Vec2(100, 50), Vec2(10, 20));
    auto& image = card.AddComponent<Image>();
    image.cornerRadius = 8.0f;
    Entity& caption = FullScreen("Caption", &card);
    auto& label = caption.AddComponent<TextLabel>();
    label.text = "Epic";
    label.fontSize = 20.0f;
    label.align = TextAlign::Left;

    DrawList list;
    canvas.BuildDrawList(list);
    ASSERT_EQ(list.items.size(), 2u);
    // This image has no id to draw from, so it becomes a plain box.
    EXPECT_EQ(list.items[0].kind, DrawItem::Kind::Box);
    EXPECT_FLOAT_EQ(list.items[0].rect.x, 20.0f);
    EXPECT_FLOAT_EQ(list.items[0].rect.y, 40.0f);
    EXPECT_FLOAT_EQ(list.items[0].rect.width, 200.0f);
    EXPECT_FLOAT_EQ(list.items[0].cornerRadius, 16.0f);
    EXPECT_FLOAT_EQ(list.items[1].fontSize, 40.0f);
    EXPECT_EQ(list.items[1].align, TextAlign::Left);
    // The caption fills the card, whose height is 50 units or 100 pixels.
    EXPECT_FLOAT_EQ(list.items[1].rect.height, 100.0f);
}

}  // namespace
}  // namespace sixdice::ui2d
