#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace sixdice {

// The scene's one source of randomness. Tests script the next draws: a scripted value is returned
// as the result of the next draw, whichever kind it is, so "a coin toss of 0.49" or "a roll of 50"
// can be written as they are meant.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : engine_(seed) {}

    void Seed(std::uint64_t seed) {
        engine_.seed(seed);
        scripted_.clear();
    }

    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    void Script(std::initializer_list<double> values) { scripted_.insert(scripted_.end(), values); }
    void Script(double value) { scripted_.push_back(value); }
    size_t ScriptedLeft() const { return scripted_.size(); }

private:
    bool TakeScripted(double& value);

    std::mt19937_64 engine_;
    std::deque<double> scripted_;
};

}  // namespace sixdice
