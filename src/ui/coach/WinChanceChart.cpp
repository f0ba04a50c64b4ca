/*
 * Draws both sides' chances as plain boxes and texts appended to the draw list. PlotArea takes the
 * margins off the chart's rect, and AddTo divides the remaining width evenly among the turns and
 * maps chances to heights with 1 at the top. The half-way line and scale come first, then the
 * opponent's line, the player's, the axes, and the captions and legend. Margins and thicknesses
 * are interface units and are multiplied by the placement's scale.
 */
#include "ui/coach/WinChanceChart.h"

#include <algorithm>

#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {

// Interface units around the plot: the chance labels on the left, the turns under it, the legend over it.
constexpr float LEFT = 76.0f;
// Has to hold two rows of text, the turn numbers and "Turn": 4 + 2 * 1.4 * 20 = 60 units.
constexpr float BOTTOM = 64.0f;
constexpr float TOP = 44.0f;
constexpr float RIGHT = 16.0f;
constexpr float LINE = 4.0f;
constexpr float AXIS = 2.0f;
constexpr float LABEL_FONT = 20.0f;

void AddBox(ui2d::DrawList& list, const ui2d::Rect& rect, const ui2d::Color& color) {
    ui2d::DrawItem item;
    item.kind = ui2d::DrawItem::Kind::Box;
    item.rect = rect;
    item.color = color;
    list.items.push_back(std::move(item));
}

void AddText(ui2d::DrawList& list, const ui2d::Rect& rect, const std::string& text, float fontSize,
             const ui2d::Color& color, ui2d::TextAlign align) {
    ui2d::DrawItem item;
    item.kind = ui2d::DrawItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.fontSize = fontSize;
    item.color = color;
    item.align = align;
    list.items.push_back(std::move(item));
}

// Works on a copy, so the shared theme colours keep their own alpha.
ui2d::Color Faded(ui2d::Color color, float alpha) {
    color.a *= alpha;
    return color;
}

}  // namespace

// A 460 by 360 chart at scale 1 leaves a plot of 368 by 252, starting 76 in and 44 down. A chart
// smaller than its margins gives a size of zero, not a negative one.
ui2d::Rect WinChanceChart::PlotArea(const ui2d::Rect& chart, float scale) {
    return {chart.x + LEFT * scale, chart.y + TOP * scale, std::max(0.0f, chart.width - (LEFT + RIGHT) * scale),
            std::max(0.0f, chart.height - (TOP + BOTTOM) * scale)};
}

void WinChanceChart::AddTo(ui2d::DrawList& list, const ui2d::ElementPlacement& placement) const {
    // Only the alpha of the element's colour is used; the hues come from the theme and the two
    // line constants.
    const float alpha = EffectiveColor(placement.alpha).a;
    const float s = placement.scale;
    const ui2d::Rect& chart = placement.windowRect;
    const ui2d::Rect plot = PlotArea(chart, s);
    const float font = LABEL_FONT * s;
    const ui2d::Color muted = Faded(theme::TEXT_MUTED, alpha);

    // Half-way, where the game is even.
    AddBox(list, {plot.x, plot.y + plot.height * 0.5f - s * 0.5f, plot.width, s}, Faded(theme::PANEL_EDGE, alpha));
    for (const auto& [share, label] : {std::pair{1.0f, "100 %"}, std::pair{0.5f, "50 %"}, std::pair{0.0f, "0 %"}}) {
        const float y = plot.y + plot.height * (1.0f - share);
        AddText(list, {chart.x, y - font, LEFT * s - 8.0f * s, 2.0f * font}, label, font, muted, ui2d::TextAlign::Right);
    }

    // At least one, so the division below is defined without any chances; the axes and the mark
    // for turn 1 are then still drawn.
    const int turns = std::max(1, static_cast<int>(chances.size()));
    const float step = plot.width / static_cast<float>(turns);
    // Window y grows downwards, hence 1 - chance: in a plot 252 high, 0.75 lies 63 below the top.
    // Values outside 0 to 1 are held at the edge.
    const auto yOf = [&plot](double chance) {
        return plot.y + plot.height * (1.0f - static_cast<float>(std::clamp(chance, 0.0, 1.0)));
    };
    for (const bool player : {false, true}) {
        const ui2d::Color color = Faded(player ? PLAYER_LINE : OPPONENT_LINE, alpha);
        for (std::size_t i = 0; i < chances.size(); ++i) {
            const float x = plot.x + step * static_cast<float>(i);
            const float y = yOf(player ? chances[i].player : chances[i].opponent);
            // The extra half line width carries the level stretch to the far edge of the riser,
            // which closes the corner.
            AddBox(list, {x, y - LINE * s * 0.5f, step + LINE * s * 0.5f, LINE * s}, color);
            if (i + 1 < chances.size()) {
                const float next = yOf(player ? chances[i + 1].player : chances[i + 1].opponent);
                // The riser spans both levels with their thickness: from y = 100 to 160 with a 4
                // wide line it covers 98 to 162. The last turn has none.
                AddBox(list, {x + step - LINE * s * 0.5f, std::min(y, next) - LINE * s * 0.5f, LINE * s,
                              std::abs(next - y) + LINE * s},
                       color);
            }
        }
    }

    const ui2d::Color axis = Faded(theme::TEXT, alpha);
    // Both axes lie just outside the plot, and each runs on by one axis width so they meet in the
    // corner.
    AddBox(list, {plot.x - AXIS * s, plot.y, AXIS * s, plot.height + AXIS * s}, axis);
    AddBox(list, {plot.x - AXIS * s, plot.y + plot.height, plot.width + AXIS * s, AXIS * s}, axis);
    // Turn numbers under the middle of their step: the first, the middle one and the last.
    std::vector<int> marks{1};
    // Ten turns are marked 1, 5 and 10, two turns 1 and 2, and a single turn just 1, so no number
    // is repeated.
    if (turns >= 3) {
        marks.push_back((turns + 1) / 2);
    }
    if (turns >= 2) {
        marks.push_back(turns);
    }
    for (const int turn : marks) {
        // Turns count from 1, so with a step of 46 turn 3 is centred 2.5 * 46 = 115 from the
        // plot's left edge.
        const float middle = plot.x + step * (static_cast<float>(turn) - 0.5f);
        AddText(list, {middle - 3.0f * font, plot.y + plot.height + 4.0f * s, 6.0f * font, 1.4f * font},
                std::to_string(turn), font, muted, ui2d::TextAlign::Center);
    }
    AddText(list, {plot.x, plot.y + plot.height + 4.0f * s + 1.4f * font, plot.width, 1.4f * font}, "Turn", font,
            muted, ui2d::TextAlign::Center);
    // The title ends at 40 % of the plot's width; the two legend entries take 30 % each, which
    // fills the row exactly.
    AddText(list, {chart.x, chart.y, plot.x - chart.x + plot.width * 0.4f, TOP * s - 8.0f * s}, "Chance to win",
            font, muted, ui2d::TextAlign::Left);
    // The legend, right of the title.
    const float half = plot.width * 0.3f;
    for (const bool player : {true, false}) {
        const float left = plot.x + plot.width * 0.4f + (player ? 0.0f : half);
        const ui2d::Color color = Faded(player ? PLAYER_LINE : OPPONENT_LINE, alpha);
        // The sample stroke is centred in the title row's height, in line with the text beside it.
        AddBox(list, {left, chart.y + (TOP * s - 8.0f * s) * 0.5f - LINE * s * 0.5f, 18.0f * s, LINE * s}, color);
        AddText(list, {left + 24.0f * s, chart.y, half - 24.0f * s, TOP * s - 8.0f * s},
                player ? playerName : opponentName, font, Faded(theme::TEXT, alpha), ui2d::TextAlign::Left);
    }
}

}  // namespace sixdice
