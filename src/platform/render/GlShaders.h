#pragma once

namespace sixdice::render::shaders {

extern const char* const LIT_VERTEX;
extern const char* const LIT_FRAGMENT;
extern const char* const SHADOW_VERTEX;
extern const char* const SHADOW_FRAGMENT;
extern const char* const OUTLINE_VERTEX;
extern const char* const FLAT_FRAGMENT;
extern const char* const UI_VERTEX;
extern const char* const UI_FRAGMENT;

}  // namespace sixdice::render::shaders
