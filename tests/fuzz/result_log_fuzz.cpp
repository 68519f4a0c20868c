// Feeds arbitrary result logs to the log reader, and arbitrary shard records to
// the shard record reader.
//
// Reading never crashes. A log that reads writes back as a log that reads the
// same; plays appended to such a log read back at the end of their level's line.
// A shard record that reads writes back as the same record.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "autoplay/result_log.h"
#include "autoplay/shards.h"

using namespace tav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (auto history = ParseAutoplayHistory(text)) {
        const std::string written = FormatAutoplayHistory(*history);
        auto again = ParseAutoplayHistory(written);
        if (!again || FormatAutoplayHistory(*again) != written) std::abort();
        // Appending a play to a log as the game writes it: its level's plays end with it.
        if (written == text) {
            const int level = history->size() ? history->levels().front().number : 1;
            auto after = ParseAutoplayHistory(AppendAutoplayPlays(text, {{level, {7, true}}}));
            if (!after) std::abort();
            const auto* plays = after->Find(level);
            if (!plays || plays->empty() || !(plays->back() == AutoplayPlay{7, true})) std::abort();
        }
    }

    if (auto record = ParseShardRecord(text)) {
        const std::string written = FormatShardRecord(*record);
        auto again = ParseShardRecord(written);
        if (!again || FormatShardRecord(*again) != written) std::abort();
        // A record that reads is merged or refused, never crashes the merge.
        ShardMerge m = MergeShards({{"a.csv", "", text}});
        (void)m;
    }
    return 0;
}
