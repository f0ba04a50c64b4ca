#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace sixdice {

// The names of the game's sound families. They are stable: authored data refers to them.
namespace clip_names {
inline constexpr std::string_view DIE_HIT_SOFT = "dieHit.soft";
inline constexpr std::string_view DIE_HIT_MEDIUM = "dieHit.medium";
inline constexpr std::string_view DIE_HIT_HARD = "dieHit.hard";
inline constexpr std::string_view DICE_THROW = "diceThrow";
inline constexpr std::string_view DICE_PICKUP = "dicePickup";
inline constexpr std::string_view SELECT = "select";
inline constexpr std::string_view DESELECT = "deselect";
inline constexpr std::string_view BUST = "bust";
inline constexpr std::string_view PLANK_THROW = "plankThrow";
inline constexpr std::string_view PAPER_SHOW = "paper.show";
inline constexpr std::string_view PAPER_HIDE = "paper.hide";
inline constexpr std::string_view TAP = "tap";
inline constexpr std::string_view VICTORY = "victory";
inline constexpr std::string_view DEFEAT = "defeat";
inline constexpr std::string_view MENU_DIE_HOP = "menuDie.hop";
}  // namespace clip_names

// One sound family: its variants are the same event played slightly differently, so repeats never
// sound mechanical. Variant clips are named "<family>#<index>".
struct ClipFamily {
    std::string name;
    std::vector<AudioClipPtr> variants;
};

// Every clip the game plays, made in code. The same seed always gives the same samples.
class GameClips {
public:
    static constexpr int DEFAULT_VARIANTS = 4;
    static constexpr int DEFAULT_SAMPLE_RATE = 44100;

    // Every clip made at once.
    static GameClips Synthesize(std::uint64_t seed = 0, int variantsPerFamily = DEFAULT_VARIANTS,
                                int sampleRate = DEFAULT_SAMPLE_RATE);
    // Every clip made when first played, so an output that makes no sound costs nothing. With a
    // cache folder, a clip made once is read back from there afterwards.
    static GameClips Lazy(std::uint64_t seed = 0, int variantsPerFamily = DEFAULT_VARIANTS,
                          int sampleRate = DEFAULT_SAMPLE_RATE,
                          std::optional<std::filesystem::path> cacheFolder = std::nullopt);
    // Makes the lazy clips on a worker thread, so none is made on a first play; the worker stops
    // early when these clips go.
    void PrepareInBackground();
    // One variant alone; an unknown name gives an empty clip and a logged error.
    static AudioClip SynthesizeVariant(std::string_view family, int variant, std::uint64_t seed,
                                       int sampleRate = DEFAULT_SAMPLE_RATE);
    static std::span<const std::string_view> FamilyNames();

    // The variants of a family; empty with a logged error for a name that is not one.
    const std::vector<AudioClipPtr>& Variants(std::string_view family) const;
    // For a sound that is always played the same: null, with the error logged, for an unknown name.
    AudioClipPtr FirstVariant(std::string_view family) const;
    const std::vector<ClipFamily>& Families() const { return families_; }
    std::vector<AudioClipPtr> AllClips() const;

private:
    std::vector<ClipFamily> families_;
#ifndef __EMSCRIPTEN__
    std::jthread preparer_;  // last, so it stops before the clips go
#endif
};

}  // namespace sixdice
