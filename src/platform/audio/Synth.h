#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace sixdice::synth {

// Synthesis draws its own numbers so a clip depends on its seed alone, on every standard library.
class SynthRandom {
public:
    explicit SynthRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    float Uniform();  // [0, 1)
    float Range(float low, float high);
    float Noise() { return Range(-1.0f, 1.0f); }
    // 1 plus or minus up to `amount`, to detune a recipe between variants.
    float Jitter(float amount) { return 1.0f + Range(-amount, amount); }

private:
    std::uint64_t state_;
};

// One resonance of a struck body: a sine that dies away exponentially.
struct Mode {
    float frequency;  // Hz
    float amplitude;
    float decay;  // seconds to fall to 1/e
};

// Second-order filter (the audio-cookbook forms); cheap enough to retune while sweeping.
class Biquad {
public:
    void LowPass(float frequency, float q, int sampleRate);
    void HighPass(float frequency, float q, int sampleRate);
    void BandPass(float frequency, float q, int sampleRate);
    float Process(float x);

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// A clip being built: effects are mixed in at a start time in seconds; writes past the end are cut.
class SampleBuffer {
public:
    SampleBuffer(int sampleRate, float seconds);

    // Struck-body resonances, all starting at `start`. A few milliseconds of `attack` turn a hard
    // strike into a soft mallet: no broadband click at the onset.
    void AddModes(float start, std::span<const Mode> modes, float gain, float attack = 0.0f);
    // A band-limited noise click: the contact transient of a knock.
    void AddNoiseBurst(float start, float amplitude, float decay, float lowCut, float highCut,
                       SynthRandom& random);
    // Noise through a band-pass whose centre glides from one frequency to another (swishes, whooshes):
    // rises over `attack`, falls over the rest of `duration`.
    void AddSweptNoise(float start, float duration, float attack, float fromHz, float toHz, float q,
                       float amplitude, SynthRandom& random);
    // A sine whose pitch glides (exponentially) and whose level rises over `attack` and then decays.
    void AddGlide(float start, float duration, float fromHz, float toHz, float amplitude, float attack);
    // A mallet note: a fundamental with marimba-like overtones that die faster; `brightness` 0..1.
    void AddMalletNote(float start, float frequency, float amplitude, float decay, float brightness);

    // Removes any DC, fades both ends and scales the peak to `peak` (below 1, so nothing clips).
    AudioClip Finish(std::string name, float peak);

private:
    size_t IndexAt(float seconds) const;

    int sampleRate_;
    std::vector<float> samples_;
};

// FNV-1a, for seeds derived from names that must not change between builds.
std::uint64_t HashName(std::string_view name);

}  // namespace sixdice::synth
