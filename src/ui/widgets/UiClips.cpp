/*
 * Gathers the first variant of five clip families into one struct, so that the interface can read
 * its sounds as plain fields.
 */
#include "ui/widgets/UiClips.h"

#include "platform/audio/GameClips.h"

namespace sixdice {

UiClips UiClips::From(const GameClips& clips) {
    UiClips ui;
    ui.tap = clips.FirstVariant(clip_names::TAP);
    ui.paperShow = clips.FirstVariant(clip_names::PAPER_SHOW);
    ui.paperHide = clips.FirstVariant(clip_names::PAPER_HIDE);
    ui.victory = clips.FirstVariant(clip_names::VICTORY);
    ui.defeat = clips.FirstVariant(clip_names::DEFEAT);
    return ui;
}

}  // namespace sixdice
