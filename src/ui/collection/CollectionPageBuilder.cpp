/*
 * Assembles the dice collection page: six play slots, an inspector, three die cards and a row of
 * paging buttons on one card. The helpers create the widgets with empty labels, and the builder
 * then hands their pointers to the DieInspector and the DiceCollectionManager. Paging and each
 * opening of the page go through the manager, which is asked to rebuild before the page shows. The
 * player data, rewards, catalogue and looks are passed on by address, so they have to outlive the
 * page.
 */
#include "ui/collection/CollectionPageBuilder.h"

#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/ModelView.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/collection/DiceCollectionManager.h"
#include "ui/collection/DieCollectionCard.h"
#include "ui/collection/DieInspector.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/DeveloperOnly.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 CARD_SIZE{508.0f, 920.0f};
constexpr Vec2 SLOT_SIZE{72.0f, 72.0f};
constexpr float SLOT_GAP = 6.0f;
// The rows are stacked by hand from the card's top: slots 158 to 258, inspector 268 to 410, die
// cards 424 to 656, paging from 668. Making one row taller means moving those below it.
constexpr float SLOTS_TOP = 158.0f;
constexpr float INSPECTOR_TOP = 268.0f;
// With its name under it, it ends clear of the cards below.
constexpr float INSPECTOR_SIZE = 110.0f;
constexpr Vec2 DIE_CARD_SIZE{144.0f, 232.0f};
constexpr float DIE_CARD_GAP = 12.0f;
constexpr float DIE_CARDS_TOP = 424.0f;
constexpr float PAGE_ROW_TOP = 668.0f;
constexpr Vec2 PAGE_BUTTON{96.0f, theme::MIN_TAP_SIZE};
constexpr Vec2 CLOSE_BUTTON{380.0f, theme::BUTTON_HEIGHT};
constexpr float SMALL_FONT = 18.0f;
const Vec2 TOP(0.5f, 0.0f);
const Vec2 TOP_LEFT(0.0f, 0.0f);

// Pass false for catchesTaps on decoration that lies over or around a button, so that the fill
// does not take the button's taps.
ui2d::Image& AddFill(Entity& entity, const ui2d::Color& color, float radius, bool catchesTaps) {
    auto& image = entity.AddComponent<ui2d::Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = catchesTaps;
    return image;
}

// The view gets its own holder entity, so a caller can hide the model without hiding what
// surrounds it. No two views on this page share a model id.
ui2d::ModelView& AddModel(Entity& parent, const std::string& modelId, Vec2 anchor, float size,
                          Vec2 position) {
    Entity& holder = widgets::AddPinned(parent, "Die", anchor, Vec2(size), position);
    auto& view = holder.AddComponent<ui2d::ModelView>();
    view.modelId = modelId;
    // A corner towards the viewer, so three faces show.
    view.rotation =
        glm::angleAxis(glm::radians(-24.0f), VEC_RIGHT) * glm::angleAxis(glm::radians(35.0f), VEC_UP);
    return view;
}

// Puts the button together by hand because its parts sit on different entities: `entity` is the
// whole slot with the name, while `face` and `button` belong to the square above it.
widgets::ButtonParts AddPlayDieSlot(Entity& row, int index) {
    // Slots are 78 apart, so the sixth starts at 390 and ends at 462, the width the builder gives
    // the row.
    const float x = static_cast<float>(index) * (SLOT_SIZE.x + SLOT_GAP);
    Entity& slot = widgets::AddPinned(row, "PlayDie " + std::to_string(index + 1), TOP_LEFT,
                                      Vec2(SLOT_SIZE.x, SLOT_SIZE.y + 28.0f), Vec2(x, 0.0f));
    Entity& face = widgets::AddPinned(slot, "Face", TOP_LEFT, SLOT_SIZE);
    widgets::ButtonParts parts;
    parts.entity = &slot;
    parts.face = &AddFill(face, theme::PANEL_INSET, 14.0f, true);
    // Eight units smaller than the face, which leaves a border of 4 round the centred model.
    AddModel(face, "collection.playDie." + std::to_string(index), Vec2(0.5f), SLOT_SIZE.x - 8.0f, Vec2(0.0f));
    parts.button = &face.AddComponent<ui2d::Button>();
    parts.button->targetGraphic = parts.face;
    Entity& name =
        widgets::AddPinned(slot, "Name", TOP_LEFT, Vec2(SLOT_SIZE.x, 24.0f), Vec2(0.0f, SLOT_SIZE.y + 4.0f));
    parts.label = &widgets::AddLabel(name, "", 14.0f, theme::TEXT_MUTED);
    return parts;
}

// The component sits on the slot and everything visible under its "Content" child, so the content
// can be hidden while the slot keeps its component and its place in the row.
DieCollectionCard& AddDieCard(Entity& row, int index) {
    const float x = static_cast<float>(index) * (DIE_CARD_SIZE.x + DIE_CARD_GAP);
    Entity& slot =
        widgets::AddPinned(row, "Card " + std::to_string(index + 1), TOP_LEFT, DIE_CARD_SIZE, Vec2(x, 0.0f));
    auto& card = slot.AddComponent<DieCollectionCard>();
    // The slot's first child is the card's visible content.
    Entity& content = widgets::AddStretched(slot, "Content");
    // The negative inset makes the ring 5 larger than the face on every side. It is added before
    // the face, which covers its middle and leaves a gold border; added later, it would hide the
    // die. The corner radius grows by the same 5 to stay parallel.
    Entity& ring = widgets::AddStretched(content, "Selected", -5.0f);
    AddFill(ring, theme::GOLD, theme::BUTTON_RADIUS + 5.0f, false);
    card.selectedImage = &ring;
    Entity& face = widgets::AddStretched(content, "Face");
    ui2d::Image& faceImage = AddFill(face, theme::PANEL_INSET, theme::BUTTON_RADIUS, true);
    // The button is on the content but tints the face, the image below that catches the card's
    // taps.
    card.button = &content.AddComponent<ui2d::Button>();
    card.button->targetGraphic = &faceImage;

    // The face is filled from the top: model 10 to 114, name 122 to 152, rarity 152 to 178. The
    // Delete button starts at 184, so there is little room for another line.
    AddModel(face, "collection.card." + std::to_string(index), TOP, 104.0f, Vec2(0.0f, 10.0f));
    Entity& name = widgets::AddPinned(face, "Name", TOP, Vec2(DIE_CARD_SIZE.x - 12.0f, 30.0f), Vec2(0, 122));
    card.labelText = &widgets::AddLabel(name, "", 20.0f, theme::TEXT);
    Entity& rarity =
        widgets::AddPinned(face, "Rarity", TOP, Vec2(DIE_CARD_SIZE.x - 12.0f, 26.0f), Vec2(0, 152));
    card.rarityLabel = &rarity;
    card.rarityText = &widgets::AddLabel(rarity, "", SMALL_FONT, theme::GOLD);

    Entity& bubble = widgets::AddPinned(face, "Count", Vec2(1.0f, 0.0f), Vec2(40.0f), Vec2(-6.0f, 6.0f));
    // Half the bubble's size of 40 as radius makes it a circle; change the two together.
    AddFill(bubble, theme::GOLD, 20.0f, false);
    card.countBubble = &bubble;
    card.countText = &widgets::AddLabel(bubble, "", 20.0f, theme::DARK_TEXT);

    Entity& remove = widgets::AddPinned(face, "[Dev] Delete", Vec2(0.5f, 1.0f),
                                        Vec2(DIE_CARD_SIZE.x - 16.0f, 40.0f), Vec2(0.0f, -8.0f));
    // Lies inside the card's own button, so it needs a fill that catches taps and a Button of its
    // own to be told apart from a tap on the card.
    ui2d::Image& removeFace = AddFill(remove, theme::DANGER, 10.0f, true);
    card.devDeleteButton = &remove.AddComponent<ui2d::Button>();
    card.devDeleteButton->targetGraphic = &removeFace;
    widgets::AddLabel(remove, "Delete", SMALL_FONT, theme::TEXT);
    remove.AddComponent<DeveloperOnly>();

    // Over everything of the card: all owned copies are in the play set.
    Entity& lock = widgets::AddStretched(content, "Lock");
    // Only dims the card: the fill does not catch taps, so they still reach the face under it.
    AddFill(lock, ui2d::Color{0.02f, 0.03f, 0.05f, 0.62f}, theme::BUTTON_RADIUS, false);
    Entity& lockText =
        widgets::AddPinned(lock, "LockText", TOP, Vec2(DIE_CARD_SIZE.x, 30.0f), Vec2(0.0f, 48.0f));
    widgets::AddLabel(lockText, "All in play", 20.0f, theme::TEXT);
    card.lockImage = &lock;
    // Both overlays start hidden, and the card keeps pointers to them so they can be switched on
    // later. The lock's children are already in place and appear with it.
    lock.SetActive(false);
    ring.SetActive(false);
    return card;
}
}  // namespace

// Creates the widgets first, since the manager and the inspector need pointers to them, and
// connects the listeners last. The result holds pointers to the parts a caller may need.
CollectionScreen BuildCollectionPage(Entity& pagesLayer, PlayerDataInterface& playerData,
                                     GameRewardsManager& rewards, const DiceCollection& catalogue,
                                     DieLooks& dieLooks) {
    CollectionScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "CollectionPage", CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "Collection");
    Entity& hint = widgets::AddPinned(card, "Hint", TOP, Vec2(460.0f, 30.0f), Vec2(0.0f, 120.0f));
    widgets::AddLabel(hint, "Tap a die below, then the play die it replaces", 19.0f, theme::TEXT_MUTED);

    const float slotsWidth = 6.0f * SLOT_SIZE.x + 5.0f * SLOT_GAP;
    Entity& slots = widgets::AddPinned(card, "PlayDice", TOP, Vec2(slotsWidth, SLOT_SIZE.y + 28.0f),
                                       Vec2(0.0f, SLOTS_TOP));
    // Indices run from 0 in the array and the model ids but from 1 in the entity names: "PlayDie
    // 1" shows "collection.playDie.0".
    for (int i = 0; i < 6; ++i) {
        built.playDice[static_cast<size_t>(i)] = AddPlayDieSlot(slots, i);
    }

    Entity& inspectorArea = widgets::AddPinned(card, "Inspector", TOP, Vec2(460.0f, INSPECTOR_SIZE + 32.0f),
                                               Vec2(0.0f, INSPECTOR_TOP));
    ui2d::ModelView& big = AddModel(inspectorArea, "collection.inspector", TOP, INSPECTOR_SIZE, Vec2(0.0f));
    Entity& inspectedName = widgets::AddPinned(inspectorArea, "Name", Vec2(0.5f, 1.0f), Vec2(460.0f, 30.0f));
    built.inspector = &inspectorArea.AddComponent<DieInspector>();
    built.inspector->view = &big;
    built.inspector->nameText = &widgets::AddLabel(inspectedName, "", theme::BODY_FONT, theme::GOLD);
    built.inspector->emptyText = "No die chosen";
    built.inspector->allDice = &catalogue;
    built.inspector->dieLooks = &dieLooks;
    // No die is chosen at first. Only the model's holder is switched off, not the whole inspector
    // area, so the name label under it can still show a text.
    big.GetEntity().SetActive(false);

    // 3 * 144 + 2 * 12 = 456. The paging row below uses the same width, so its outer buttons line
    // up with the edges of the cards.
    const float cardsWidth = 3.0f * DIE_CARD_SIZE.x + 2.0f * DIE_CARD_GAP;
    Entity& cards = widgets::AddPinned(card, "CollectedDice", TOP, Vec2(cardsWidth, DIE_CARD_SIZE.y),
                                       Vec2(0.0f, DIE_CARDS_TOP));
    for (int i = 0; i < 3; ++i) {
        built.cards[static_cast<size_t>(i)] = &AddDieCard(cards, i);
    }

    Entity& pageRow =
        widgets::AddPinned(card, "PageRow", TOP, Vec2(cardsWidth, PAGE_BUTTON.y), Vec2(0, PAGE_ROW_TOP));
    built.previous = widgets::AddButton(pageRow, "PreviousPageButton", "<", widgets::SecondaryButton(),
                                        TOP_LEFT, PAGE_BUTTON);
    built.next = widgets::AddButton(pageRow, "NextPageButton", ">", widgets::SecondaryButton(),
                                    Vec2(1.0f, 0.0f), PAGE_BUTTON);
    Entity& pageInfo = widgets::AddPinned(pageRow, "PageInfo", Vec2(0.5f), Vec2(200.0f, 36.0f));
    ui2d::TextLabel& pageInfoText = widgets::AddLabel(pageInfo, "", theme::BODY_FONT, theme::TEXT_MUTED);
    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::PrimaryButton(), Vec2(0.5f, 1.0f),
                                     CLOSE_BUTTON, Vec2(0.0f, -28.0f));

    built.page = &widgets::AddSlidingPage(card);
    built.manager = &card.AddComponent<DiceCollectionManager>();
    DiceCollectionManager& manager = *built.manager;
    manager.playerDataInterface = &playerData;
    manager.gameRewardsManager = &rewards;
    manager.allDice = &catalogue;
    // The manager is given the two rows as containers, not the arrays in `built`, so a change to
    // the rows' children concerns it too.
    manager.playDiceContainer = &slots;
    manager.collectedDiceContainer = &cards;
    manager.prevPageButton = built.previous.button;
    manager.nextPageButton = built.next.button;
    manager.pageInfoText = &pageInfoText;
    manager.dieLooks = &dieLooks;
    manager.inspector = built.inspector;

    // The listeners run long after this function returns, so they capture these pointers by value;
    // a reference to `built` would dangle.
    DiceCollectionManager* managerPtr = built.manager;
    DieInspector* inspector = built.inspector;
    CanvasPage* page = built.page;
    built.previous.button->m_OnClick.AddListener([managerPtr] { managerPtr->PrevPage(); });
    built.next.button->m_OnClick.AddListener([managerPtr] { managerPtr->NextPage(); });
    // A die that was just won shows up the next time the page opens, as do changes made elsewhere.
    page->m_WillShow.AddListener([managerPtr] { managerPtr->RebuildUI(); });
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    Entity& spinArea = inspectorArea;
    auto& spin = spinArea.AddComponent<ui2d::Button>();
    // A fully transparent fill that still catches taps. Added last, it lies over the model and the
    // name, so a tap anywhere in the inspector area spins the die.
    spin.targetGraphic = &AddFill(widgets::AddStretched(inspectorArea, "SpinArea"),
                                  ui2d::Color{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, true);
    spin.m_OnClick.AddListener([inspector] { inspector->Spin(Vec3(-1.5f, 3.0f, 0.4f)); });
    return built;
}

}  // namespace sixdice
