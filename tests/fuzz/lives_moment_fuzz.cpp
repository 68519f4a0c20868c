// Feeds the lives any stored state: the period start under "FirstNeedTimeForLive"
// (any text, or a tick text of any moment with any kind bits), any stored count of
// lives and coins, any clock, then a program of clock jumps, frames, lives taken
// and given, refills, and the game paused and resumed.
//
// Nothing crashes or overflows; a tick text that reads as a moment writes back as
// a text that reads as the same moment; whatever the lives write under their key
// is empty or a moment; the count-down shown never runs below zero nor above one
// period; lives that regenerate never pass the full count.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/lives_manager.h"

using namespace tav;

namespace {

constexpr int64_t kNoon = 1'798'000'000;  // a moment in 2026, local clock seconds
const std::string kStartKey = "FirstNeedTimeForLive";

struct Reader {
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint32_t Word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    int64_t Long() { return static_cast<int64_t>(uint64_t{Word()} << 32 | Word()); }
    std::string Text() {
        size_t len = Byte() % 32;
        std::string s;
        while (len-- && n) s.push_back(static_cast<char>(Byte()));
        return s;
    }
};

// The text stored for the period start: raw bytes, the tick text of a moment near
// the clock, or of any 64-bit value (kind bits and all).
std::string StartText(Reader& in, int64_t now) {
    switch (in.Byte() % 4) {
    case 0: return in.Text();
    case 1: return LocalMomentToTicksText(now - static_cast<int32_t>(in.Word()) % 200'000);
    case 2: return std::to_string(in.Long());
    default: return "";
    }
}

int StoredLives(Reader& in) {
    const uint8_t how = in.Byte();
    if (how < 200) return how % 9 - 2;  // mostly near the real range
    return static_cast<int32_t>(in.Word());
}

void CheckMoment(const std::string& text) {
    if (text.empty()) return;
    const auto moment = TicksTextToLocalMoment(text);
    if (!moment) std::abort();  // the lives wrote a start they cannot read back
    if (TicksTextToLocalMoment(LocalMomentToTicksText(*moment)) != moment) std::abort();
}

// "m:s" in Persian digits, as the count-down shows it; seconds remaining or -1.
int CountDownSeconds(const std::string& shown) {
    std::string ascii;
    for (size_t i = 0; i < shown.size();) {  // Persian digits are U+06F0..U+06F9: DB B0..B9
        const auto c = static_cast<unsigned char>(shown[i]);
        if (c == 0xDB && i + 1 < shown.size()) {
            ascii.push_back(static_cast<char>('0' + (static_cast<unsigned char>(shown[i + 1]) - 0xB0)));
            i += 2;
        } else {
            ascii.push_back(shown[i++]);
        }
    }
    const size_t colon = ascii.find(':');
    if (colon == std::string::npos) return -1;
    return std::atoi(ascii.c_str()) * 60 + std::atoi(ascii.c_str() + colon + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogCapture quiet;
    Reader in{data, size};

    // Any text read as a moment comes back the same way.
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        if (const auto moment = TicksTextToLocalMoment(text))
            if (TicksTextToLocalMoment(LocalMomentToTicksText(*moment)) != moment) std::abort();
    }

    const int64_t now = kNoon + static_cast<int64_t>(static_cast<int32_t>(in.Word())) * 16;
    SetLocalNow(now);
    HeadlessRuntime rt;
    PlayerStore& store = rt.store();
    const int lives = StoredLives(in);
    if (in.Byte() & 1) store.SetInt("currentLives", lives);
    store.SetInt("Coins", static_cast<int32_t>(in.Word()));
    if (in.Byte() & 1) store.SetString(kStartKey, StartText(in, now));

    GameObject& root = rt.CreateObject("Lives");
    root.SetActive(false);
    auto& count = root.CreateChild("Count").AddComponent<Text>();
    GameObject& heart = root.CreateChild("Heart");
    heart.AddComponent<Image>();
    heart.AddComponent<Button>();
    auto& timer = heart.CreateChild("Timer").AddComponent<Text>();
    GameObject& window = root.CreateChild("Refill");
    window.SetActive(false);
    auto& m = root.AddComponent<LivesManager>();
    m.liveOnUI = count;
    m.timerAndAddLives = heart;
    m.RefillWindow = window;
    m.timerOnUI = timer;
    root.SetActive(true);

    int ops = 0;
    while (!in.empty() && ops++ < 48) {
        const int before = m.currentLives;
        switch (in.Byte() % 8) {
        case 0: AdvanceLocalNow(static_cast<int32_t>(in.Word()) % 100'000); break;
        case 1: {
            rt.Frames(1 + in.Byte() % 8);
            // Regeneration alone never passes the full count it aims at.
            if (before < m.defaultLives && m.currentLives > m.defaultLives) std::abort();
            break;
        }
        case 2: m.DecreaseLives(); break;
        case 3:
            if (m.currentLives < m.defaultLives) m.IncreaseLives();
            break;
        case 4: m.ConvertCoinsToLives(); break;
        case 5:
            m.OnApplicationPause(true);
            AdvanceLocalNow(in.Byte() * 600);
            m.OnApplicationPause(false);
            break;
        case 6: m.OpenRefillWindow(); break;
        default:
            root.SetActive(false);
            store.SetString(kStartKey, StartText(in, LocalNow()));
            root.SetActive(true);
        }
        CheckMoment(store.GetString(kStartKey));
        if (m.updateTimer && timer.gameObject().activeSelf()) {
            const int shown = CountDownSeconds(timer.text);
            if (shown < 0 || shown > m.refillTime) std::abort();
        }
    }
    UseRealClock();
    return 0;
}
