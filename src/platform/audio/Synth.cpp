/*
 * Provides the building blocks for synthesised sounds: a seeded random source, a name hash,
 * second-order filters and a sample buffer. The buffer starts silent and each Add call mixes
 * another layer on top, dropping what falls past its end. Layers may be added in any time order,
 * but those using noise advance the shared random source. Finish comes last: it cleans up, fades
 * and scales the mix, then moves the samples out and leaves the buffer empty.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sixdice::synth {

namespace {
constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Below this a decaying effect is inaudible and stops being computed.
constexpr float SILENCE = 1e-5f;
}  // namespace

// The state advances by a fixed odd step and wraps, so any seed works, zero included; the shifts
// and multiplications scramble only the returned copy.
std::uint64_t SynthRandom::Next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 up to but not
// including 1.
float SynthRandom::Uniform() {
    return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

float SynthRandom::Range(float low, float high) {
    return low + (high - low) * Uniform();
}

// 64-bit FNV-1a. The cast makes bytes above 127 hash alike whether char is signed or not. Clip
// seeds depend on this value, so another hash would change the sounds.
std::uint64_t HashName(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Dividing by a0 saves Process a division per sample. The filter's history is left alone, so a
// sweep can retune it midway without a restart.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

// The frequency is capped at 45 percent of the sample rate, below the limit where the formula
// breaks down: at 8000 Hz a 12000 Hz cut becomes 3600 Hz. q must be above zero.
void Biquad::LowPass(float frequency, float q, int sampleRate) {
    const double w = TWO_PI * std::min(frequency, 0.45f * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void Biquad::HighPass(float frequency, float q, int sampleRate) {
    const double w = TWO_PI * std::min(frequency, 0.45f * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void Biquad::BandPass(float frequency, float q, int sampleRate) {
    const double w = TWO_PI * std::min(frequency, 0.45f * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

float Biquad::Process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

// A negative length gives an empty buffer. The samples start at zero, as the Add methods sum into
// them.
SampleBuffer::SampleBuffer(int sampleRate, float seconds)
    : sampleRate_(sampleRate), samples_(static_cast<size_t>(std::max(0.0f, seconds) * sampleRate)) {}

// Serves for positions and lengths alike and may lie past the end, so callers check it against the
// buffer size. 0.1 s at 44100 Hz is 4410.
size_t SampleBuffer::IndexAt(float seconds) const {
    return static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate_));
}

void SampleBuffer::AddModes(float start, std::span<const Mode> modes, float gain, float attack) {
    const size_t first = IndexAt(start);
    const size_t rise = IndexAt(attack);
    for (const Mode& mode : modes) {
        // Modes near or above half the sample rate would fold back as false pitches, so they are
        // left out. At 44100 Hz the limit is 21168 Hz.
        if (mode.frequency <= 0.0f || mode.frequency >= 0.48f * sampleRate_ || mode.decay <= 0.0f) {
            continue;
        }
        // Two-pole resonator: exact damped sine, one multiply-add per sample.
        const double r = std::exp(-1.0 / (mode.decay * sampleRate_));
        const double w = TWO_PI * mode.frequency / sampleRate_;
        const double k1 = 2.0 * r * std::cos(w);
        const double k2 = r * r;
        double y2 = 0.0;
        // The sine is zero at its first sample, so the recurrence starts from the second one and
        // the loop at first + 1. Decay is the time to fall to about 37 percent.
        double y1 = static_cast<double>(mode.amplitude) * gain * r * std::sin(w);
        double envelope = std::abs(static_cast<double>(mode.amplitude) * gain);
        for (size_t n = 1, i = first + 1; i < samples_.size() && envelope > SILENCE; ++n, ++i) {
            const double ramp = n < rise ? static_cast<double>(n) / rise : 1.0;
            samples_[i] += static_cast<float>(y1 * ramp);
            const double y = k1 * y1 - k2 * y2;
            y2 = y1;
            y1 = y;
            envelope *= r;
        }
    }
}

void SampleBuffer::AddNoiseBurst(float start, float amplitude, float decay, float lowCut, float highCut,
                                 SynthRandom& random) {
    Biquad high;
    Biquad low;
    high.HighPass(lowCut, 0.707f, sampleRate_);
    low.LowPass(highCut, 0.707f, sampleRate_);
    // At least one sample, so the ramp never divides by zero; at 44100 Hz it is 17.
    const size_t attack = std::max<size_t>(1, IndexAt(0.0004f));
    const double fall = std::exp(-1.0 / (decay * sampleRate_));
    double envelope = amplitude;
    for (size_t n = 0, i = IndexAt(start); i < samples_.size(); ++n, ++i) {
        const double ramp = n < attack ? static_cast<double>(n) / attack : 1.0;
        samples_[i] += static_cast<float>(low.Process(high.Process(random.Noise())) * envelope * ramp);
        // The level holds during the attack and decays only afterwards.
        if (n >= attack) {
            envelope *= fall;
            if (envelope < SILENCE) {
                break;
            }
        }
    }
}

void SampleBuffer::AddSweptNoise(float start, float duration, float attack, float fromHz, float toHz, float q,
                                 float amplitude, SynthRandom& random) {
    // Two stages: a single band-pass leaks enough treble to turn a swish into hiss.
    Biquad band;
    Biquad narrower;
    const size_t first = IndexAt(start);
    const size_t count = IndexAt(duration);
    const size_t rise = std::max<size_t>(1, IndexAt(attack));
    constexpr size_t RETUNE_EVERY = 32;
    for (size_t n = 0; n < count && first + n < samples_.size(); ++n) {
        const float t = static_cast<float>(n) / static_cast<float>(count);
        if (n % RETUNE_EVERY == 0) {
            // The sweep moves by equal ratios, so it sounds even: 700 to 250 Hz passes about 418
            // Hz halfway. Both ends must be above zero.
            const float centre = fromHz * std::pow(toHz / fromHz, t);
            band.BandPass(centre, q, sampleRate_);
            narrower.BandPass(centre, q, sampleRate_);
        }
        double level;
        // A smooth S-shaped rise, then a squared fall that reaches a quarter halfway through. If
        // the attack outlasts the duration, the fall is never reached.
        if (n < rise) {
            const double x = static_cast<double>(n) / rise;
            level = x * x * (3.0 - 2.0 * x);
        } else {
            const double x = static_cast<double>(n - rise) / std::max<size_t>(1, count - rise);
            level = (1.0 - x) * (1.0 - x);
        }
        samples_[first + n] +=
            static_cast<float>(narrower.Process(band.Process(random.Noise())) * amplitude * level);
    }
}

void SampleBuffer::AddGlide(float start, float duration, float fromHz, float toHz, float amplitude,
                            float attack) {
    const size_t first = IndexAt(start);
    const size_t count = IndexAt(duration);
    const size_t rise = std::max<size_t>(1, IndexAt(attack));
    double phase = 0.0;
    double frequency = fromHz;
    // The same ratio at each step gives an even glide. Adding up the phase keeps the wave unbroken
    // while its frequency changes.
    const double glidePerSample =
        std::pow(static_cast<double>(toHz) / fromHz, 1.0 / std::max<size_t>(count, 1));
    for (size_t n = 0; n < count && first + n < samples_.size(); ++n) {
        const double t = static_cast<double>(n) / count;
        phase += TWO_PI * frequency / sampleRate_;
        frequency *= glidePerSample;
        double level = n < rise ? static_cast<double>(n) / rise : 1.0;
        level *= (1.0 - t) * (1.0 - t);
        samples_[first + n] += static_cast<float>(std::sin(phase) * amplitude * level);
    }
}

// Higher partials die sooner: with a decay of 0.35 s the top one has 0.021 s. For very high notes
// AddModes drops it.
void SampleBuffer::AddMalletNote(float start, float frequency, float amplitude, float decay,
                                 float brightness) {
    const Mode partials[] = {
        {frequency, amplitude, decay},
        {frequency * 2.0f, amplitude * 0.18f * brightness, decay * 0.45f},
        {frequency * 3.98f, amplitude * 0.30f * brightness, decay * 0.18f},
        {frequency * 9.85f, amplitude * 0.10f * brightness * brightness, decay * 0.06f},
    };
    AddModes(start, partials, 1.0f, 0.002f);
}

// Scaling comes last, so the blocker and fades cannot lower the requested peak.
AudioClip SampleBuffer::Finish(std::string name, float peak) {
    // One-pole DC blocker at about 20 Hz: struck low modes and glides must not leave an offset.
    const double pole = 1.0 - TWO_PI * 20.0 / sampleRate_;
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (float& s : samples_) {
        const double out = s - previousIn + pole * previousOut;
        previousIn = s;
        previousOut = out;
        s = static_cast<float>(out);
    }
    const size_t fadeIn = std::min(samples_.size(), IndexAt(0.001f));
    for (size_t i = 0; i < fadeIn; ++i) {
        samples_[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    }
    // Long ringing tails are cut by the clip's end; a raised-cosine fade makes the cut inaudible.
    const float seconds = static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_);
    // The fade is 15 percent of the clip, kept between 0.01 and 0.15 s: 0.0135 s for a 0.09 s
    // clip, 0.15 s for 2 s.
    const size_t fadeOut = std::min(samples_.size(), IndexAt(std::clamp(0.15f * seconds, 0.01f, 0.15f)));
    for (size_t i = 0; i < fadeOut; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(fadeOut);
        samples_[samples_.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
    }
    float loudest = 0.0f;
    for (const float s : samples_) {
        loudest = std::max(loudest, std::abs(s));
    }
    // A silent buffer stays silent instead of dividing by zero.
    if (loudest > 0.0f) {
        const float gain = peak / loudest;
        for (float& s : samples_) {
            s *= gain;
        }
    }
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = sampleRate_;
    clip.samples = std::move(samples_);
    samples_.clear();
    return clip;
}

}  // namespace sixdice::synth
