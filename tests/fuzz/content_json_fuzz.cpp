// Feeds arbitrary text to one content file's reader: pieces, match3, animations
// or main_page, chosen when the target is built (TAVORIN_CONTENT_FILE).
//
// Reading never crashes and never hangs; whatever is read is usable: a piece
// catalog makes its templates' settings, an animation library samples every
// track of every clip, and the values read are the same when the same text is
// read again.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/piece_catalog.h"
#include "level/match3_content.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"
#include "progress/spin_store_content.h"

using namespace tav;

namespace {

[[maybe_unused]] void Pieces(const std::string& text) {
    const PieceCatalog catalog = std::move(*PieceCatalog::FromJson(text));
    for (int k = 0; k <= static_cast<int>(PieceType::Count); ++k) {
        const auto kind = static_cast<PieceType>(k);
        if (const PieceKindSettings* s = catalog.Find(kind))
            if (catalog.ColorOf(kind) != s->color) std::abort();
    }
}

[[maybe_unused]] void Match3(const std::string& text) {
    Match3Content a, b;
    const bool okA = ParseMatch3Content(text, a, "fuzz.json").empty();
    const bool okB = ParseMatch3Content(text, b, "fuzz.json").empty();
    if (okA != okB || a.boosterPrices != b.boosterPrices || a.boostersOpeningLevel != b.boostersOpeningLevel)
        std::abort();
}

[[maybe_unused]] void Animations(const std::string& text) {
    const AnimationLibrary library = std::move(*AnimationLibrary::FromJson(text));
    for (const KeyframeClip& clip : library.clips()) {
        if (library.Find(clip.name) == nullptr) std::abort();
        for (float t : {-1.0f, 0.0f, 0.5f * clip.length, clip.length, clip.length + 1, 1e9f}) {
            const float local = clip.LocalTime(t);
            if (std::isnan(local) && !std::isnan(t)) std::abort();
            for (const ClipTrack& track : clip.tracks) (void)Sample(track, local);
        }
    }
}

[[maybe_unused]] void MainPage(const std::string& text) {
    SpinStoreContent a, b;
    const bool okA = ParseSpinStoreContent(text, a, "fuzz.json");
    const bool okB = ParseSpinStoreContent(text, b, "fuzz.json");
    if (okA != okB || a.packs.size() != b.packs.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LogCapture quiet;
    TAVORIN_CONTENT_READER(text);
    return 0;
}
