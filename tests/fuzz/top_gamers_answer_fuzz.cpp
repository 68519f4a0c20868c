// Feeds arbitrary answers to the reading of the top gamers: it never crashes and
// gives one player per three fields before the last.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/online_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto fields = SplitFields(text);
    const auto gamers = ParseTopGamers(text);
    if (gamers.size() != (fields.size() - 1 + 2) / 3) std::abort();
    return 0;
}
