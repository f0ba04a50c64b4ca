#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice::render {

enum class TextAnchor { Left, Center, Right };

// A line of text in the world, in its entity's local x/y plane (x right, y up), read from local -z,
// so a label lying on the table is an entity turned 90 degrees about x.
class WorldText : public Component {
public:
    std::string text;
    Vec4 color{1.0f};         // sRGB
    float lineHeight = 1.0f;  // world units from the top to the bottom of a line
    TextAnchor anchor = TextAnchor::Center;
    bool bold = true;
};

}  // namespace sixdice::render
