#pragma once
// Mixed float samples to the 16-bit samples the sound device plays.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tav::sdl {

// The samples scaled so that their peak stands at `peakLevel` of full scale (0.5 is
// about -6 dB), as 16-bit samples; silence stays silent.
inline std::vector<int16_t> PeakScaled16(const std::vector<float>& samples, float peakLevel) {
    float peak = 1e-6f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    const float scale = peakLevel / peak * 32767.f;
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(samples[i] * scale, -32767.f, 32767.f));
    return out;
}

}  // namespace tav::sdl
