/*
 * A die's stage in play; setting Ready through State() hides it.
 */
#pragma once

namespace sixdice {

enum class DieState { Ready = 0, Moving = 1, TopRail = 2, Active = 3 };

}  // namespace sixdice
