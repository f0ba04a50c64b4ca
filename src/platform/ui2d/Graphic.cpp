/*
 * Builds the drawn colour on a copy, leaving the stored ones unchanged.
 */
#include "platform/ui2d/Graphic.h"

namespace sixdice::ui2d {

Color Graphic::EffectiveColor(float alpha) const {
    Color c = color * tint_;
    c.a *= alpha;
    return c;
}

}  // namespace sixdice::ui2d
