// Feeds arbitrary bodies to the reading of the version file: it never crashes and
// every number it accepts is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/online_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto v = ParseVersionCode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (v && !std::isfinite(*v)) std::abort();
    return 0;
}
