/*
 * Draws and refreshes a debug panel for the match-maker. BuildMatchMakerDeveloperPanel lays out
 * the rows once, from top to bottom, and stores the labels that change; Update then copies the
 * match-maker's state into them on each frame while showGUI is set. Clicks call the match-maker or
 * the WebSocket test directly, and their results appear through the next Update. The match-maker
 * is held by pointer, so it must outlive the panel.
 */
#include "ui/menus/MatchMakerDeveloperPanel.h"

#include <string>

#include "net/MyMatchMaker.h"
#include "net/WebSocketsTesting.h"
#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {

// ROW and BUTTON_ROW are the steps from one row to the next, not the heights of the widgets alone:
// a button is 46 - 8 = 38 high, which leaves a gap of 8.
constexpr float ROW = 30.0f;
constexpr float BUTTON_ROW = 46.0f;
constexpr float FONT = 15.0f;
// The order must match `values` in Update, which pairs names and values by index.
const char* const FIELD_NAMES[] = {"Server Player ID", "Netcode Version", "Server Ready", "Client Player ID",
                                   "Client Ready",     "Status",          "Match Name"};

const char* StatusName(PotentialMatchStatus status) {
    switch (status) {
        case PotentialMatchStatus::Forming:
            return "Forming";
        case PotentialMatchStatus::Hosting:
            return "Hosting";
        case PotentialMatchStatus::Joining:
            return "Joining";
        case PotentialMatchStatus::Playing:
            return "Playing";
    }
    // Reached when the status holds a value outside the four cases; the row then shows its name
    // with nothing after it.
    return "";
}

const char* YesNo(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void MatchMakerDeveloperPanel::HandleEnableClick() {
    if (myMatchMaker == nullptr) {
        return;
    }
    if (myMatchMaker->isMatchMakerEnabled) {
        myMatchMaker->DisableMatchMaker();
    } else {
        myMatchMaker->EnableMatchMaker();
    }
}

void MatchMakerDeveloperPanel::Update() {
    if (myMatchMaker == nullptr || panel == nullptr) {
        return;
    }
    // Set on each frame, so a change of showGUI takes effect without an event. Nothing below is
    // refreshed while the panel is hidden.
    panel->SetActive(myMatchMaker->showGUI);
    if (!myMatchMaker->showGUI) {
        return;
    }
    if (auto* rect = panel->GetComponent<ui2d::RectTransform>()) {
        rect->anchoredPosition =
            Vec2(static_cast<float>(myMatchMaker->x), static_cast<float>(myMatchMaker->y));
        // The height shrinks by as much as the panel is moved down: at an offset of 100 it is
        // REFERENCE_HEIGHT - 100, which keeps the bottom edge in place.
        rect->sizeDelta = Vec2(WIDTH, theme::REFERENCE_HEIGHT - static_cast<float>(myMatchMaker->y));
    }
    if (enable.label != nullptr) {
        enable.label->text = myMatchMaker->isMatchMakerEnabled ? "Disable" : "Enable";
    }
    const MatchMakerPotentialMatch& match = myMatchMaker->potentialMatch;
    // The match name row is shown in these two states alone.
    const bool named =
        match.status == PotentialMatchStatus::Hosting || match.status == PotentialMatchStatus::Joining;
    // An absent player id becomes an empty string, so its row stays in place with just the name.
    const std::string values[] = {match.serverPlayer.playerId.value_or(""),
                                  std::to_string(match.netcodeVersion),
                                  YesNo(match.serverReady),
                                  match.clientPlayer.playerId.value_or(""),
                                  YesNo(match.clientReady),
                                  StatusName(match.status),
                                  match.MatchName()};
    // Bounded by both sizes, so a panel with fewer labels than values is still filled without
    // reading past either end.
    for (size_t i = 0; i < fields.size() && i < std::size(values); ++i) {
        // With seven fields, rows 0 to 5 pass i + 1 < 7 and stay active; row 6, the match name,
        // gives 7 < 7 and so depends on `named`.
        fields[i]->GetEntity().SetActive(i + 1 < fields.size() || named);
        fields[i]->text = std::string(FIELD_NAMES[i]) + ": " + values[i];
    }
    // Until a first reply arrives the label keeps its empty text; after that the newest one
    // replaces it.
    if (webSocketReply != nullptr && webSocketsTesting != nullptr && !webSocketsTesting->received.empty()) {
        webSocketReply->text = webSocketsTesting->received.back();
    }
}

MatchMakerDeveloperPanel& BuildMatchMakerDeveloperPanel(Entity& layer, MyMatchMaker& matchMaker,
                                                        WebSocketsTesting* webSocketsTesting) {
    Entity& holder = widgets::AddStretched(layer, "MatchMakerDeveloper");
    // The controller goes on the holder and not on the panel, since its Update has to switch the
    // panel back on after hiding it.
    auto& controller = holder.AddComponent<MatchMakerDeveloperPanel>();
    controller.myMatchMaker = &matchMaker;
    controller.webSocketsTesting = webSocketsTesting;
    const Vec2 topLeft(0.0f, 0.0f);
    Entity& panel = widgets::AddPinned(holder, "Panel", topLeft,
                                       Vec2(MatchMakerDeveloperPanel::WIDTH, theme::REFERENCE_HEIGHT));
    controller.panel = &panel;
    widgets::AddPanelLook(panel, theme::PANEL_INSET, 8.0f);
    // Running top of the next row, moved on by both lambdas, so the order of the calls below is
    // the order on screen. The title sits at 8, Enable at 38, and the seven fields run from 84 to
    // 294, where Flag Ready begins.
    float rowY = 8.0f;
    const auto addRow = [&](const std::string& text, const ui2d::Color& color) -> ui2d::TextLabel& {
        Entity& row =
            widgets::AddPinned(panel, "Row", Vec2(0.5f, 0.0f),
                               Vec2(MatchMakerDeveloperPanel::WIDTH - 16.0f, ROW), Vec2(0.0f, rowY));
        rowY += ROW;
        return widgets::AddLabel(row, text, FONT, color);
    };
    const auto addButton = [&](const std::string& name, const std::string& text,
                               std::function<void()> onClick) {
        widgets::ButtonParts button = widgets::AddButton(
            panel, name, text, widgets::SecondaryButton(), Vec2(0.5f, 0.0f),
            Vec2(MatchMakerDeveloperPanel::WIDTH - 24.0f, BUTTON_ROW - 8.0f), Vec2(0.0f, rowY));
        button.label->fontSize = FONT + 2.0f;
        button.button->m_OnClick.AddListener(std::move(onClick));
        rowY += BUTTON_ROW;
        return button;
    };
    addRow("My MatchMaker", theme::GOLD);
    MatchMakerDeveloperPanel* self = &controller;
    MyMatchMaker* client = &matchMaker;
    controller.enable = addButton("EnableButton", "Enable", [self] { self->HandleEnableClick(); });
    // Adds one label for each name, in the same order, which is what lets Update address them by
    // index.
    for (const char* name : FIELD_NAMES) {
        controller.fields.push_back(&addRow(std::string(name) + ":", theme::TEXT));
        controller.fields.back()->align = ui2d::TextAlign::Left;
    }
    // The identifier is read at the click, not when the panel is built, so a later change to it is
    // picked up.
    addButton("FlagReadyButton", "Flag Ready",
              [client] { client->PlayerFlagReady(client->uniqueIdentifier); });
    addRow("Client Mocking", theme::GOLD);
    // Checks in the mock player; the button after it flags that same identifier as ready, standing
    // in for a second device.
    addButton("AddClientButton", "Add Client",
              [client] { client->PlayerCheckIn(client->MockClientIdentifier()); });
    addButton("ClientReadyButton", "Client Ready",
              [client] { client->PlayerFlagReady(client->MockClientIdentifier()); });
    // Without a test object the section is left out and webSocketReply stays null, which Update
    // checks for.
    if (webSocketsTesting != nullptr) {
        addRow("WebSockets", theme::GOLD);
        addButton("SendEchoButton", "Send Echo",
                  [webSocketsTesting] { webSocketsTesting->SendEchoMessage(); });
        addButton("SendAndListenButton", "Send And Listen",
                  [webSocketsTesting] { webSocketsTesting->SendAndListen(); });
        controller.webSocketReply = &addRow("", theme::TEXT_MUTED);
    }
    // Hidden from the start, so the panel does not appear before the first Update has read
    // showGUI.
    panel.SetActive(false);
    return controller;
}

}  // namespace sixdice
