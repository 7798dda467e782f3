// The game's random numbers: one seeded generator, so a run with the same seed and input
// plays the same.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void seed(uint32_t seed) { engine().seed(seed); }
    /// Uniform in [min, max).
    static float range(float min, float max) {
        return min + (max - min) * std::uniform_real_distribution<float>(0.0f, 1.0f)(engine());
    }
    /// Uniform whole number in [min, max) (min when the range is empty).
    static int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine());
    }
    static float value() { return range(0.0f, 1.0f); }

  private:
    static std::mt19937& engine() {
        static std::mt19937 generator(1);
        return generator;
    }
};

}  // namespace engine
