/*
 * Makes the game's sound effects in code, in numbered variants grouped by family. RECIPES ties a
 * family name to the function that builds its clip, and SynthesizeVariant seeds a fresh generator
 * from family, variant and seed, so a clip can be made again on its own. Synthesize builds the
 * samples at once, while Lazy hands out clips that read a cache file or synthesise when first
 * asked for. PrepareInBackground asks for the samples ahead of play. The lookups hand out shared
 * pointers to the same clips, so samples made through one are there for the others.
 */
#include "platform/audio/GameClips.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <array>
#include <cmath>

#include "platform/audio/ClipCache.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

using synth::Mode;
using synth::SampleBuffer;
using synth::SynthRandom;

float Semitones(float base, float semitones) {
    return base * std::exp2(semitones / 12.0f);
}

// A small resin die striking something: bright, quickly damped body modes over a contact click.
void AddDieKnock(SampleBuffer& b, float start, float strength, float brightness, SynthRandom& r) {
    // The draws from r come from one sequence, so adding, dropping or moving one also changes what
    // the rest of the clip gets; that calls for a new RECIPES_VERSION.
    const float f = 2400.0f * r.Jitter(0.12f);
    // The two highest modes scale with brightness squared, so a dull knock loses its top first: at
    // brightness 0.5 the second mode keeps 0.375 and the fourth drops to 0.1.
    const Mode die[] = {
        {f, 1.0f, 0.022f * r.Jitter(0.2f)},
        {f * 1.47f * r.Jitter(0.03f), 0.75f * brightness, 0.016f},
        {f * 2.09f * r.Jitter(0.03f), 0.55f * brightness, 0.012f},
        {f * 2.61f * r.Jitter(0.03f), 0.40f * brightness * brightness, 0.009f},
        {f * 3.23f * r.Jitter(0.03f), 0.28f * brightness * brightness, 0.007f},
    };
    b.AddModes(start, die, 0.5f * strength);
    b.AddNoiseBurst(start, 0.8f * strength, 0.0015f * r.Jitter(0.3f), 600.0f, 3000.0f + 9000.0f * brightness,
                    r);
}

// The wooden table answering a hit: a short, low thump.
void AddTableThump(SampleBuffer& b, float start, float strength, SynthRandom& r) {
    const float f = 170.0f * r.Jitter(0.1f);
    const Mode table[] = {
        {f, 1.0f, 0.045f},
        {f * 2.3f * r.Jitter(0.05f), 0.6f, 0.03f},
        {f * 4.4f * r.Jitter(0.05f), 0.35f, 0.018f},
    };
    b.AddModes(start, table, 0.6f * strength);
}

// A free wooden bar (the bust plank): the classic inharmonic 1 : 2.76 : 5.40 : 8.93 series.
void AddPlankKnock(SampleBuffer& b, float start, float strength, SynthRandom& r) {
    const float f = 190.0f * r.Jitter(0.08f);
    const Mode bar[] = {
        {f, 1.0f, 0.16f},
        {f * 2.756f, 0.55f, 0.08f},
        {f * 5.404f, 0.30f, 0.045f},
        {f * 8.933f, 0.15f, 0.025f},
    };
    b.AddModes(start, bar, 0.6f * strength);
    b.AddNoiseBurst(start, 0.9f * strength, 0.003f, 150.0f, 5000.0f, r);
}

// One intensity sets length, brightness and final level together. At 0.2 the length is 0.204, the
// brightness 0.48 and the level given to Finish 0.46; at 0.9 they are 0.288, 0.935 and 0.845.
AudioClip DieHit(SynthRandom& r, int rate, std::string name, float intensity) {
    SampleBuffer b(rate, 0.18f + 0.12f * intensity);
    const float brightness = 0.35f + 0.65f * intensity;
    AddDieKnock(b, 0.002f, 1.0f, brightness, r);
    AddTableThump(b, 0.002f, 0.6f + 0.6f * intensity, r);
    if (intensity > 0.6f) {
        // A hard hit chatters: the die lands on an edge, then on a face.
        AddDieKnock(b, 0.002f + r.Range(0.008f, 0.018f), r.Range(0.25f, 0.45f), brightness * 0.8f, r);
    }
    return b.Finish(std::move(name), 0.35f + 0.55f * intensity);
}

AudioClip DiceThrow(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 1.2f);
    b.AddSweptNoise(0.0f, 1.0f, 0.05f, 700.0f, 250.0f, 0.9f, 0.12f, r);
    for (int i = 0; i < 3; ++i) {
        const float t = 0.03f + 0.02f * i + r.Range(0.0f, 0.015f);
        AddDieKnock(b, t, r.Range(0.7f, 1.0f), 0.6f, r);
        AddTableThump(b, t, 0.8f, r);
    }
    const int hits = 26 + static_cast<int>(r.Range(0.0f, 10.0f));
    for (int i = 0; i < hits; ++i) {
        // The power above 1 crowds hits toward the start: a draw of 0.5 gives about 0.35, well
        // before the middle of the 0.06 to 1.01 span.
        const float t = 0.06f + 0.95f * std::pow(r.Uniform(), 1.7f);
        // Strength fades with time, to about 0.54 at 0.35 before the random factor. The divisor
        // 1.05 must stay above the latest t, 1.01, or pow would get a negative base with a
        // fractional exponent and return NaN.
        const float strength = std::pow(1.0f - t / 1.05f, 1.5f) * r.Range(0.25f, 1.0f);
        if (r.Uniform() < 0.55f) {
            AddDieKnock(b, t, 0.6f * strength, 1.0f, r);  // die on die
        } else {
            AddDieKnock(b, t, strength, 0.6f, r);
            AddTableThump(b, t, 0.7f * strength, r);
        }
    }
    return b.Finish(std::move(name), 0.85f);
}

AudioClip DicePickup(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 0.4f);
    b.AddSweptNoise(0.0f, 0.18f, 0.03f, 1200.0f, 2600.0f, 1.2f, 0.15f, r);
    const int clacks = 3 + static_cast<int>(r.Range(0.0f, 3.0f));
    for (int i = 0; i < clacks; ++i) {
        AddDieKnock(b, 0.01f + r.Range(0.0f, 0.16f), r.Range(0.3f, 0.8f), 0.9f, r);
    }
    return b.Finish(std::move(name), 0.6f);
}

// A soft wood-block tock with a little pitched blip: tactile, not a beep.
AudioClip Toggle(SynthRandom& r, int rate, std::string name, float blockHz, float glideFrom, float glideTo) {
    SampleBuffer b(rate, 0.22f);
    const float f = blockHz * r.Jitter(0.04f);
    const Mode block[] = {{f, 1.0f, 0.05f}, {f * 2.71f, 0.35f, 0.02f}, {f * 4.9f, 0.12f, 0.01f}};
    b.AddModes(0.0f, block, 0.6f, 0.0008f);
    b.AddNoiseBurst(0.0f, 0.25f, 0.001f, 1500.0f, 8000.0f, r);
    // One factor scales both ends of the glide, so its interval holds: 880 to 1320 stays a ratio
    // of 1.5 whatever the draw.
    const float detune = r.Jitter(0.03f);
    b.AddGlide(0.005f, 0.09f, glideFrom * detune, glideTo * detune, 0.35f, 0.004f);
    return b.Finish(std::move(name), 0.6f);
}

AudioClip Bust(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 0.9f);
    const float f = 105.0f * r.Jitter(0.06f);
    const Mode thud[] = {
        {f, 1.0f, 0.16f}, {f * 2.31f, 0.6f, 0.09f}, {f * 3.9f, 0.35f, 0.05f}, {f * 6.1f, 0.2f, 0.03f}};
    b.AddModes(0.0f, thud, 0.7f);
    b.AddNoiseBurst(0.0f, 0.6f, 0.004f, 200.0f, 3000.0f, r);
    // Two steps down, a semitone apart: the sound of a lost turn.
    const float note = 311.13f * r.Jitter(0.02f);
    b.AddMalletNote(0.1f, note, 0.35f, 0.25f, 0.4f);
    b.AddMalletNote(0.34f, Semitones(note, -1.0f), 0.35f, 0.45f, 0.3f);
    b.AddGlide(0.34f, 0.5f, Semitones(note, -1.0f), Semitones(note, -5.0f), 0.12f, 0.02f);
    return b.Finish(std::move(name), 0.8f);
}

AudioClip PlankThrow(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 1.1f);
    // The rest hangs on the landing time: the sweep ends 0.05 after it and the first knock falls
    // on it. The two bounces come 0.13 to 0.18 and 0.26 to 0.3 later, ranges that do not meet, so
    // the weakest is last.
    const float land = 0.42f * r.Jitter(0.08f);
    b.AddSweptNoise(0.0f, land + 0.05f, land * 0.7f, 350.0f, 1400.0f, 1.4f, 0.35f, r);
    AddPlankKnock(b, land, 1.0f, r);
    AddPlankKnock(b, land + r.Range(0.13f, 0.18f), 0.45f, r);
    AddPlankKnock(b, land + r.Range(0.26f, 0.3f), 0.2f, r);
    return b.Finish(std::move(name), 0.85f);
}

AudioClip Paper(SynthRandom& r, int rate, std::string name, bool show) {
    const float duration = show ? 0.34f : 0.30f;
    SampleBuffer b(rate, duration + 0.02f);
    const float low = 1500.0f * r.Jitter(0.08f);
    const float high = 4700.0f * r.Jitter(0.08f);
    // Showing sweeps from low to high, hiding from high to low.
    b.AddSweptNoise(0.0f, duration, show ? 0.09f : 0.05f, show ? low : high, show ? high : low, 0.7f, 0.6f,
                    r);
    const int crinkles = (show ? 8 : 5) + static_cast<int>(r.Range(0.0f, 6.0f));
    for (int i = 0; i < crinkles; ++i) {
        b.AddNoiseBurst(r.Range(0.02f, duration - 0.06f), r.Range(0.05f, 0.18f), 0.0012f, 2500.0f, 9000.0f,
                        r);
    }
    return b.Finish(std::move(name), 0.5f);
}

AudioClip Tap(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 0.09f);
    const Mode click[] = {
        {1500.0f * r.Jitter(0.05f), 1.0f, 0.012f},
        {3100.0f * r.Jitter(0.05f), 0.5f, 0.006f},
        {240.0f * r.Jitter(0.05f), 0.5f, 0.02f},
    };
    b.AddModes(0.0f, click, 0.6f);
    b.AddNoiseBurst(0.0f, 0.3f, 0.0008f, 1000.0f, 6000.0f, r);
    return b.Finish(std::move(name), 0.45f);
}

float PickTransposition(SynthRandom& r, std::span<const float> choices) {
    // choices must not be empty, since a remainder by 0 is undefined. The caller draws once per
    // clip, so the whole tune moves together.
    return choices[static_cast<size_t>(r.Next() % choices.size())];
}

AudioClip Victory(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 2.0f);
    constexpr std::array<float, 4> KEYS = {0.0f, 2.0f, -3.0f, 5.0f};
    const float root = Semitones(523.25f, PickTransposition(r, KEYS));
    const float step = 0.1f * r.Jitter(0.1f);
    constexpr std::array<float, 4> ARPEGGIO = {0.0f, 4.0f, 7.0f, 12.0f};
    for (size_t k = 0; k < ARPEGGIO.size(); ++k) {
        b.AddMalletNote(step * k, Semitones(root, ARPEGGIO[k]), 0.8f, 0.35f, 0.7f);
    }
    // The chord comes one step after the last arpeggio note, plus a short breath: with a step of
    // 0.1 the notes fall at 0, 0.1, 0.2 and 0.3 and the chord at 0.44.
    const float chordAt = step * ARPEGGIO.size() + 0.04f;
    for (const float interval : {0.0f, 4.0f, 7.0f, 12.0f, 16.0f}) {
        b.AddMalletNote(chordAt, Semitones(root, interval), 0.35f, 0.6f, 0.5f);
    }
    b.AddMalletNote(chordAt + 0.05f, root * 4.0f, 0.12f, 0.4f, 0.3f);
    return b.Finish(std::move(name), 0.8f);
}

AudioClip Defeat(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 2.0f);
    constexpr std::array<float, 4> KEYS = {0.0f, -2.0f, 1.0f, -3.0f};
    const float root = Semitones(261.63f, PickTransposition(r, KEYS));
    const float step = 0.22f * r.Jitter(0.08f);
    constexpr std::array<float, 4> FALLING = {7.0f, 3.0f, 2.0f, 0.0f};
    for (size_t k = 0; k < FALLING.size(); ++k) {
        const bool last = k + 1 == FALLING.size();
        b.AddMalletNote(step * k, Semitones(root, FALLING[k]), last ? 0.8f : 0.6f, last ? 0.6f : 0.4f, 0.35f);
    }
    const float lastAt = step * (FALLING.size() - 1);
    // The glide enters with the last note, an octave below the root, and sags to 0.97 of that,
    // about half a semitone.
    b.AddGlide(lastAt, 0.8f, root * 0.5f, root * 0.5f * 0.97f, 0.15f, 0.05f);
    return b.Finish(std::move(name), 0.75f);
}

AudioClip MenuDieHop(SynthRandom& r, int rate, std::string name) {
    SampleBuffer b(rate, 0.6f);
    AddDieKnock(b, 0.004f, 0.35f, 0.7f, r);
    const float land = r.Range(0.26f, 0.32f);
    AddDieKnock(b, land, 1.0f, 0.6f, r);
    AddTableThump(b, land, 0.6f, r);
    const float bounce = land + r.Range(0.07f, 0.1f);
    AddDieKnock(b, bounce, 0.35f, 0.5f, r);
    AddTableThump(b, bounce, 0.2f, r);
    return b.Finish(std::move(name), 0.6f);
}

// A plain function pointer keeps the table constexpr; lambdas without captures convert to it and
// fix the extra arguments of recipes that need them.
struct Recipe {
    std::string_view family;
    AudioClip (*make)(SynthRandom&, int, std::string);
};

// The order here is the order of FamilyNames() and AllClips(), and so of background preparation. A
// recipe's seed comes from its name, so moving a row does not change its sound.
constexpr Recipe RECIPES[] = {
    {clip_names::DIE_HIT_SOFT,
     [](SynthRandom& r, int rate, std::string n) { return DieHit(r, rate, n, 0.2f); }},
    {clip_names::DIE_HIT_MEDIUM,
     [](SynthRandom& r, int rate, std::string n) { return DieHit(r, rate, n, 0.55f); }},
    {clip_names::DIE_HIT_HARD,
     [](SynthRandom& r, int rate, std::string n) { return DieHit(r, rate, n, 0.9f); }},
    {clip_names::DICE_THROW, DiceThrow},
    {clip_names::DICE_PICKUP, DicePickup},
    {clip_names::SELECT,
     [](SynthRandom& r, int rate, std::string n) { return Toggle(r, rate, n, 1050.0f, 880.0f, 1320.0f); }},
    {clip_names::DESELECT,
     [](SynthRandom& r, int rate, std::string n) { return Toggle(r, rate, n, 760.0f, 990.0f, 620.0f); }},
    {clip_names::BUST, Bust},
    {clip_names::PLANK_THROW, PlankThrow},
    {clip_names::PAPER_SHOW, [](SynthRandom& r, int rate, std::string n) { return Paper(r, rate, n, true); }},
    {clip_names::PAPER_HIDE,
     [](SynthRandom& r, int rate, std::string n) { return Paper(r, rate, n, false); }},
    {clip_names::TAP, Tap},
    {clip_names::VICTORY, Victory},
    {clip_names::DEFEAT, Defeat},
    {clip_names::MENU_DIE_HOP, MenuDieHop},
};

// Built from RECIPES at compile time, so the two lists cannot drift apart; its static storage lets
// FamilyNames() return a span of it.
constexpr auto FAMILY_NAMES = [] {
    std::array<std::string_view, std::size(RECIPES)> names{};
    for (size_t i = 0; i < names.size(); ++i) {
        names[i] = RECIPES[i].family;
    }
    return names;
}();

// The name is hashed, not the table position, so new families leave old sounds alone. The products
// wrap modulo 2^64, and since the variant's multiplier is odd, two variants of a family never
// share a seed. Adding 1 keeps variant 0 from dropping out of the mix.
std::uint64_t VariantSeed(std::string_view family, int variant, std::uint64_t seed) {
    return synth::HashName(family) ^ (seed * 0x9E3779B97F4A7C15ull) ^
           (static_cast<std::uint64_t>(variant + 1) * 0xD1B54A32D192ED03ull);
}

// Raise whenever a recipe changes what it makes, so cached clips of the old recipes are left unread.
constexpr int RECIPES_VERSION = 1;

// At least one variant must exist, so that FirstVariant() has a clip for each family.
int CheckedVariants(int variantsPerFamily) {
    if (variantsPerFamily < 1) {
        Log::Error("Audio: asked for " + std::to_string(variantsPerFamily) + " variants per sound, making 1");
        return 1;
    }
    return variantsPerFamily;
}

int CheckedSampleRate(int sampleRate) {
    constexpr int LOWEST = 8000;
    constexpr int HIGHEST = 192000;
    if (sampleRate < LOWEST || sampleRate > HIGHEST) {
        Log::Error("Audio: unusable sample rate " + std::to_string(sampleRate) + ", synthesising at " +
                   std::to_string(GameClips::DEFAULT_SAMPLE_RATE));
        return GameClips::DEFAULT_SAMPLE_RATE;
    }
    return sampleRate;
}

}  // namespace

std::span<const std::string_view> GameClips::FamilyNames() {
    return FAMILY_NAMES;
}

AudioClip GameClips::SynthesizeVariant(std::string_view family, int variant, std::uint64_t seed,
                                       int sampleRate) {
    sampleRate = CheckedSampleRate(sampleRate);
    for (const Recipe& recipe : RECIPES) {
        if (recipe.family == family) {
            SynthRandom random(VariantSeed(family, variant, seed));
            return recipe.make(random, sampleRate, std::string(family) + "#" + std::to_string(variant));
        }
    }
    // An unknown name yields a clip with no samples but a usable rate, so its Duration() is 0.
    Log::Error("Audio: no sound named \"" + std::string(family) + "\"");
    AudioClip empty;
    empty.sampleRate = sampleRate;
    return empty;
}

GameClips GameClips::Synthesize(std::uint64_t seed, int variantsPerFamily, int sampleRate) {
    variantsPerFamily = CheckedVariants(variantsPerFamily);
    sampleRate = CheckedSampleRate(sampleRate);
    GameClips clips;
    clips.families_.reserve(std::size(RECIPES));
    for (const Recipe& recipe : RECIPES) {
        ClipFamily family{std::string(recipe.family), {}};
        for (int v = 0; v < variantsPerFamily; ++v) {
            family.variants.push_back(
                std::make_shared<const AudioClip>(SynthesizeVariant(recipe.family, v, seed, sampleRate)));
        }
        clips.families_.push_back(std::move(family));
    }
    return clips;
}

GameClips GameClips::Lazy(std::uint64_t seed, int variantsPerFamily, int sampleRate,
                          std::optional<std::filesystem::path> cacheFolder) {
    variantsPerFamily = CheckedVariants(variantsPerFamily);
    sampleRate = CheckedSampleRate(sampleRate);
    GameClips clips;
    clips.families_.reserve(std::size(RECIPES));
    for (const Recipe& recipe : RECIPES) {
        ClipFamily family{std::string(recipe.family), {}};
        for (int v = 0; v < variantsPerFamily; ++v) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = std::string(recipe.family) + "#" + std::to_string(v);
            clip->sampleRate = sampleRate;
            // Stays empty without a cache folder, and the clip is then kept in memory only.
            // Otherwise variant 1 with seed 7 at 44100 ends in "#1-7-44100-v1.clip", so a change
            // of one part means another file.
            std::optional<std::filesystem::path> file;
            if (cacheFolder) {
                // The recipe version is in the name: clips of an older game are never read back.
                file = *cacheFolder /
                       (clip->name + "-" + std::to_string(seed) + "-" + std::to_string(sampleRate) + "-v" +
                        std::to_string(RECIPES_VERSION) + ".clip");
            }
            // Runs later and perhaps on another thread, so it captures by value. family is a view,
            // which holds because the constexpr table can only point at static text.
            clip->lazy =
                std::make_shared<const LazySamples>([family = recipe.family, v, seed, sampleRate, file] {
                    if (file) {
                        if (std::optional<std::vector<float>> cached = ReadCachedClip(*file, sampleRate)) {
                            return std::move(*cached);
                        }
                    }
                    // Reached when nothing was cached or the file was refused; the write below
                    // then replaces a refused file.
                    std::vector<float> samples = SynthesizeVariant(family, v, seed, sampleRate).samples;
                    if (file) {
                        WriteCachedClip(*file, sampleRate, samples);
                    }
                    return samples;
                });
            family.variants.push_back(std::move(clip));
        }
        clips.families_.push_back(std::move(family));
    }
    return clips;
}

#ifdef __EMSCRIPTEN__
namespace {

// A page has one thread: a clip a time between frames, so no frame waits for all of them.
struct ClipSlices {
    std::vector<AudioClipPtr> clips;
    std::size_t next = 0;
};

// The chain of calls owns the ClipSlices: a call that prepares a clip passes it on, and the one
// that finds no clip left deletes it. An empty list is deleted on the first call.
void PrepareNextClip(void* state) {
    auto* slices = static_cast<ClipSlices*>(state);
    if (slices->next == slices->clips.size()) {
        delete slices;
        return;
    }
    slices->clips[slices->next++]->Samples();
    emscripten_async_call(&PrepareNextClip, slices, 0);
}

}  // namespace

// The slices hold their own shared pointers, so the clips stay alive even if this GameClips goes
// first.
void GameClips::PrepareInBackground() {
    emscripten_async_call(&PrepareNextClip, new ClipSlices{AllClips()}, 0);
}
#else
void GameClips::PrepareInBackground() {
    // The thread works on its own copy of the pointers, not on families_. Destroying or replacing
    // a jthread asks it to stop and joins it, which waits for at most the clip being made.
    preparer_ = std::jthread([clips = AllClips()](std::stop_token stop) {
        for (const AudioClipPtr& clip : clips) {
            if (stop.stop_requested()) {
                return;
            }
            clip->Samples();
        }
    });
}
#endif

// The reference points into this object's families_, so it must not outlive them; an unknown name
// is logged and gives an empty list.
const std::vector<AudioClipPtr>& GameClips::Variants(std::string_view family) const {
    for (const ClipFamily& f : families_) {
        if (f.name == family) {
            return f.variants;
        }
    }
    Log::Error("Audio: no sound named \"" + std::string(family) + "\"");
    static const std::vector<AudioClipPtr> NONE;
    return NONE;
}

AudioClipPtr GameClips::FirstVariant(std::string_view family) const {
    const std::vector<AudioClipPtr>& variants = Variants(family);
    return variants.empty() ? nullptr : variants.front();
}

// Clips in table order, a family's variants together. Only pointers are copied, so asking for
// samples here prepares the clips that Variants() returns.
std::vector<AudioClipPtr> GameClips::AllClips() const {
    std::vector<AudioClipPtr> all;
    for (const ClipFamily& f : families_) {
        all.insert(all.end(), f.variants.begin(), f.variants.end());
    }
    return all;
}

}  // namespace sixdice
