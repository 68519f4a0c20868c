// Feeds arbitrary answers to the reading of the leaderboard's ranking: it never
// crashes, keeps to the row capacity, and the first rank shown is never negative.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/online_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{11}}) {
        const auto r = ParseRanking(text, capacity);
        if (!r) continue;
        if (r->rows.size() > capacity || r->startRank < 0) std::abort();
    }
    return 0;
}
