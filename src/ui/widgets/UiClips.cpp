#include "ui/widgets/UiClips.h"

#include <string_view>

#include "platform/audio/GameClips.h"

namespace sixdice {

namespace {
AudioClipPtr FirstVariant(const GameClips& clips, std::string_view family) {
    const auto& variants = clips.Variants(family);
    return variants.empty() ? nullptr : variants.front();
}
}  // namespace

UiClips UiClips::From(const GameClips& clips) {
    UiClips ui;
    ui.tap = FirstVariant(clips, clip_names::TAP);
    ui.paperShow = FirstVariant(clips, clip_names::PAPER_SHOW);
    ui.paperHide = FirstVariant(clips, clip_names::PAPER_HIDE);
    ui.victory = FirstVariant(clips, clip_names::VICTORY);
    ui.defeat = FirstVariant(clips, clip_names::DEFEAT);
    return ui;
}

}  // namespace sixdice
