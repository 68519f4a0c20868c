#pragma once
// The random generator. Each runtime owns one (`runtime().random()`): unseeded in
// play, seeded with --seed for tests and the automatic player.

#include <cstdint>
#include <random>

namespace tav {

class RandomGenerator {
public:
    RandomGenerator();
    void Seed(uint64_t seed);
    // Uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform real in [min, max].
    float Range(float min, float max);
    // Uniform real in [0, 1].
    float Value();
    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace tav
