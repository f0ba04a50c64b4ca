/*
 * Numbers the two turn tabs that client calls enable or disable.
 */
#pragma once

namespace sixdice {

enum class TabButtonType : int { Roll = 0, Pass = 1 };

}  // namespace sixdice
