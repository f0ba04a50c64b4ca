#pragma once

#include "platform/ui2d/DrawList.h"

namespace sixdice::theme {

// The look of the game's own screens, laid out for a 540 x 960 portrait canvas. A tappable thing is
// never less than MIN_TAP_SIZE units across (about 48 dp on a phone held upright).
inline constexpr float REFERENCE_WIDTH = 540.0f;
inline constexpr float REFERENCE_HEIGHT = 960.0f;
inline constexpr float MIN_TAP_SIZE = 72.0f;

inline constexpr float PANEL_RADIUS = 28.0f;
inline constexpr float BUTTON_RADIUS = 22.0f;
inline constexpr float BUTTON_HEIGHT = 88.0f;
inline constexpr float BUTTON_DEPTH = 6.0f;  // the darker lip under a button's face
inline constexpr float MARGIN = 24.0f;

inline constexpr float TITLE_FONT = 46.0f;
inline constexpr float HEADLINE_FONT = 64.0f;
inline constexpr float BODY_FONT = 26.0f;
inline constexpr float BUTTON_FONT = 32.0f;
inline constexpr float TAB_FONT = 40.0f;

inline constexpr ui2d::Color PANEL{0.118f, 0.165f, 0.231f, 0.97f};
inline constexpr ui2d::Color PANEL_EDGE{0.384f, 0.475f, 0.600f, 1.0f};
inline constexpr ui2d::Color PANEL_INSET{0.082f, 0.118f, 0.169f, 1.0f};
inline constexpr ui2d::Color TEXT{1.0f, 0.965f, 0.898f, 1.0f};
inline constexpr ui2d::Color TEXT_MUTED{0.729f, 0.776f, 0.839f, 1.0f};
inline constexpr ui2d::Color DARK_TEXT{0.145f, 0.102f, 0.051f, 1.0f};
inline constexpr ui2d::Color GOLD{1.0f, 0.776f, 0.239f, 1.0f};
inline constexpr ui2d::Color DEFEAT_RED{0.878f, 0.361f, 0.341f, 1.0f};

// A button's face colour; its lip is the same colour darkened.
inline constexpr ui2d::Color PRIMARY{0.208f, 0.710f, 0.345f, 1.0f};
inline constexpr ui2d::Color ACCENT{0.949f, 0.663f, 0.231f, 1.0f};
inline constexpr ui2d::Color SECONDARY{0.251f, 0.325f, 0.427f, 1.0f};
inline constexpr ui2d::Color DANGER{0.878f, 0.322f, 0.302f, 1.0f};

inline constexpr float SLIDE_SECONDS = 0.5f;
inline constexpr float TAB_SLIDE_SECONDS = 0.3f;

}  // namespace sixdice::theme
