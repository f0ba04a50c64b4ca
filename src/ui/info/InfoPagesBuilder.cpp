/*
 * Builds the about and news cards and connects their widgets to the components that fill them. The
 * about card gives an AboutPage its labels and settings and sends the taps to it. The news card
 * gives a NewsManager a block template, a container and the release's blocks, and has it build the
 * blocks when the page is about to show. Both builders return pointers to the parts they made; the
 * about card's News button comes back without a listener, for the caller to connect.
 */
#include "ui/info/InfoPagesBuilder.h"

#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/info/AboutPage.h"
#include "ui/info/NewsBlock.h"
#include "ui/info/NewsManager.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 ABOUT_SIZE{480.0f, 760.0f};
constexpr Vec2 HALF_BUTTON_SIZE{184.0f, theme::BUTTON_HEIGHT};
constexpr Vec2 NEWS_SIZE{500.0f, 860.0f};
constexpr Vec2 BUTTON_SIZE{380.0f, theme::BUTTON_HEIGHT};
constexpr float NEWS_WIDTH = 440.0f;
constexpr int NEWS_LINES = 6;
constexpr float NEWS_FONT = 22.0f;
constexpr float NEWS_LINE = 30.0f;
// 80 + 6 * 30 = 260. The first line of text starts at 78, so the sixth ends at 78 + 180 = 258,
// just inside the block.
constexpr float NEWS_BLOCK_HEIGHT = 80.0f + NEWS_LINES * NEWS_LINE;

// One news block: title and date over its lines of text.
void BuildNewsBlock(Entity& block) {
    block.AddComponent<ui2d::RectTransform>().Pin(Vec2(0.5f, 0.0f), Vec2(NEWS_WIDTH, NEWS_BLOCK_HEIGHT));
    auto& manager = block.AddComponent<NewsBlockManager>();
    Entity& title = widgets::AddPinned(block, "Title", Vec2(0.5f, 0.0f), Vec2(NEWS_WIDTH, 40.0f));
    manager.title = &widgets::AddLabel(title, "", theme::BODY_FONT * 1.15f, theme::GOLD);
    Entity& date = widgets::AddPinned(block, "Date", Vec2(0.5f, 0.0f), Vec2(NEWS_WIDTH, 28.0f), Vec2(0, 42));
    manager.date = &widgets::AddLabel(date, "", 20.0f, theme::TEXT_MUTED);
    // Bold letters average about six tenths of an em; a little less per line keeps every one whole.
    manager.lettersPerLine = static_cast<size_t>(NEWS_WIDTH / (NEWS_FONT * 0.66f));
    for (int i = 0; i < NEWS_LINES; ++i) {
        Entity& line = widgets::AddPinned(block, "Line " + std::to_string(i + 1), Vec2(0.5f, 0.0f),
                                          Vec2(NEWS_WIDTH, NEWS_LINE), Vec2(0.0f, 78.0f + NEWS_LINE * i));
        ui2d::TextLabel& label = widgets::AddLabel(line, "", NEWS_FONT, theme::TEXT);
        // NewsBlockManager::Fill puts the first line of text in `content` and the others in
        // `moreLines` in order, so the labels have to be added from top to bottom.
        if (i == 0) {
            manager.content = &label;
        } else {
            manager.moreLines.push_back(&label);
        }
    }
}
}  // namespace

AboutScreen BuildAboutPage(Entity& pagesLayer, const std::string& forumUrl, int graphicsShaderLevel) {
    AboutScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "AboutPage", ABOUT_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "About");
    // value - 2 sets the dice at -92, 0 and 92 around the middle, and value * 2 gives them the
    // faces 2, 4 and 6.
    for (int value = 1; value <= 3; ++value) {
        widgets::AddDieFace(card, "Die" + std::to_string(value), value * 2, Vec2(0.5f, 0.0f), 64.0f,
                            Vec2(static_cast<float>(value - 2) * 92.0f, 140.0f));
    }
    widgets::AddTextLines(card, "Blurb", {"Six Dice", "Throw, set aside, bank or bust."}, 228.0f, 420.0f,
                          theme::BODY_FONT, theme::TEXT);
    // Tapping the line shows the other piece of build information.
    widgets::ButtonStyle infoStyle{theme::PANEL_INSET, theme::TEXT_MUTED, 22.0f};
    // The label starts blank; AboutPage writes its text at start through the pointer handed over
    // below.
    built.debugInfo = widgets::AddButton(card, "DebugInfoButton", "", infoStyle, Vec2(0.5f, 0.0f),
                                         Vec2(380.0f, theme::MIN_TAP_SIZE), Vec2(0.0f, 316.0f));
    // Said when the forum cannot be opened here, with the address to type elsewhere.
    Entity& note =
        widgets::AddPinned(card, "ForumNote", Vec2(0.5f, 0.0f), Vec2(440.0f, 64.0f), Vec2(0.0f, 400.0f));
    built.forumNote = &widgets::AddLabel(note, "", 18.0f, theme::GOLD);
    // At 98 either side of the middle, two buttons 184 wide leave a gap of 12 and span 380
    // together, the width of the Close button below them.
    built.forum = widgets::AddButton(card, "ForumButton", "Forum", widgets::AccentButton(), Vec2(0.5f, 1.0f),
                                     HALF_BUTTON_SIZE, Vec2(-98.0f, -152.0f));
    // The news opens by itself once per release; here it opens again.
    built.news = widgets::AddButton(card, "NewsButton", "News", widgets::SecondaryButton(), Vec2(0.5f, 1.0f),
                                    HALF_BUTTON_SIZE, Vec2(98.0f, -152.0f));
    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::SecondaryButton(),
                                     Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -40.0f));
    built.page = &widgets::AddSlidingPage(card);
    built.about = &card.AddComponent<AboutPage>();
    // All four fields must be set before the component's Start runs, since it copies the shader
    // level into its text and writes to the label at once.
    built.about->debugText = built.debugInfo.label;
    built.about->forumNote = built.forumNote;
    built.about->forumUrl = forumUrl;
    built.about->graphicsShaderLevel = graphicsShaderLevel;
    // The listeners hold plain pointers, so they rely on the card's components living as long as
    // its buttons.
    AboutPage* about = built.about;
    CanvasPage* page = built.page;
    built.debugInfo.button->m_OnClick.AddListener([about] { about->NextDebugInfo(); });
    built.forum.button->m_OnClick.AddListener([about] { about->ForumUrl(); });
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    return built;
}

NewsScreen BuildNewsPage(Entity& pagesLayer, const NewsRelease& release) {
    NewsScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "NewsPage", NEWS_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "What's New");
    // The container is 860 - 280 = 580 high. Two blocks of 260 with the manager's default spacing
    // of 16 take 536; a third would reach 812.
    built.content = &widgets::AddPinned(card, "NewsContent", Vec2(0.5f, 0.0f),
                                        Vec2(NEWS_WIDTH, NEWS_SIZE.y - 280.0f), Vec2(0.0f, 136.0f));
    built.close = widgets::AddButton(card, "CloseButton", "Let's Play", widgets::PrimaryButton(),
                                     Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -40.0f));
    built.page = &widgets::AddSlidingPage(card);
    built.manager = &card.AddComponent<NewsManager>();
    // The template holds the recipe for a block, not a finished one: BuildNewsBlock adds the
    // labels to the entity it is given.
    built.manager->newsBlockTemplate.name = "NewsBlock";
    built.manager->newsBlockTemplate.components.push_back(BuildNewsBlock);
    built.manager->newsContentContainer = built.content;
    built.manager->currentNewsRelease = release.currentNewsRelease;
    // Copies the list of shared pointers, so the manager shares the blocks and stays independent
    // of `release`, which may go away after this call.
    built.manager->newNewsBlocks = release.blocks;
    NewsManager* manager = built.manager;
    // The blocks are made when the page is about to come up, not here, so the manager's fields
    // above must be set by then.
    built.page->m_WillShow.AddListener([manager] { manager->BuildNewsUI(); });
    CanvasPage* page = built.page;
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    return built;
}

}  // namespace sixdice
