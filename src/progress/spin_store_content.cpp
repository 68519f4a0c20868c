/*
 * Turns JSON text into the wheel's tiers and the store's packs, carrying on past a bad value so
 * that one fault costs only its field, tier, pack or group. SpinStoreContentFromAssets loads the
 * text and hands it to ParseSpinStoreContent, which passes both groups to a single Reader. The
 * Reader's checks report through Skip, which clears one shared flag, and that flag becomes the
 * result. The output is filled as reading goes on, so a false result can still come with usable
 * content.
 */
#include "progress/spin_store_content.h"

#include <array>

#include <nlohmann/json.hpp>

#include "platform/services.h"

using tav::LogWarning;
using tav::ReadTextAsset;
using tav::Sprite;

namespace {

using nlohmann::json;

// A name's position is its kind number: "Empty" is 0, "Coin" 1 and "Glove" 10. Moving a name
// changes the number that AwardTypeFromName gives for it.
constexpr std::array<const char*, 11> kAwardTypes{"Empty", "Coin",   "Star",  "RocketAndBomb", "Rainbow", "MultiplePaperplain",
                                                  "Hammer", "Broom", "KettleBell", "Fan",           "Glove"};
// Small enough for an int, so a count checked against it can be narrowed without overflow.
constexpr long long kMostOfAnything = 1'000'000;

// Holds the source name for the log and a flag that starts true and can only turn false. The field
// methods write their output after the checks have passed, so a refused or absent field leaves the
// caller's default in place.
class Reader {
public:
    explicit Reader(const std::string& source) : source_(source) {}
    bool ok() const { return ok_; }

    // The result is false in every case, so a caller can report a fault and fail in one return
    // statement.
    bool Skip(const std::string& field, const std::string& why) {
        LogWarning("{}: {} {}; left out", source_, field, why);
        ok_ = false;
        return false;
    }

    bool Text(const json& obj, const char* field, const std::string& path, std::string& out, bool required) {
        // The presence test must come first: indexing a const json object with an absent key is
        // undefined behaviour. An absent optional field counts as success and leaves the output
        // untouched.
        if (!obj.contains(field)) return required ? Skip(path + field, "is missing") : true;
        if (!obj[field].is_string()) return Skip(path + field, "is not a text");
        out = obj[field].get<std::string>();
        return true;
    }

    bool Number(const json& obj, const char* field, const std::string& path, float& out, float least, float most) {
        if (!obj.contains(field)) return true;
        const json& v = obj[field];
        // Both ends of the range are allowed. The type is tested before get, which throws on a
        // value that is not a number.
        if (!v.is_number() || v.get<double>() < least || v.get<double>() > most)
            return Skip(path + field, "is not a number from " + std::to_string(static_cast<int>(least)) + " to " +
                                          std::to_string(static_cast<int>(most)));
        out = v.get<float>();
        return true;
    }

    bool Amount(const json& obj, const char* field, const std::string& path, int& out) {
        if (!obj.contains(field)) return true;
        const json& v = obj[field];
        // A number written as 100.0 is refused, since JSON reading makes it a floating-point
        // value. The range is compared as long long, before the value is narrowed to int.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > kMostOfAnything)
            return Skip(path + field, "is not a whole number from 0 to " + std::to_string(kMostOfAnything));
        out = v.get<int>();
        return true;
    }

    void Spin(const json& g, LuckySpinContent& out) {
        const std::string p = "luckySpin.";
        Text(g, "timerName", p, out.timerName, false);
        // The result is not needed: a refused value keeps its default. A duration of 0, for
        // example, is below 1, so it is logged and 10800 stays; the upper end is 7 * 86400 =
        // 604800 seconds, a week.
        Number(g, "duration", p, out.duration, 1, 7 * 86400);
        Number(g, "perviousAngle", p, out.perviousAngle, -360, 360);
        std::string spinning;
        if (Text(g, "spinningButton", p, spinning, false)) out.spinningButton = Sprite{spinning};
        if (!g.contains("tiers")) return;
        if (!g["tiers"].is_array()) return (void)Skip(p + "tiers", "is not a list");
        for (size_t i = 0; i < g["tiers"].size(); ++i) {
            // Filled as a local and moved out only on success, so a tier refused halfway through
            // its rewards does not reach the output.
            LuckySpin::LevelDetail tier;
            if (Tier(g["tiers"][i], p + "tiers[" + std::to_string(i) + "].", tier)) out.tiers.push_back(std::move(tier));
        }
    }

    bool Tier(const json& t, const std::string& p, LuckySpin::LevelDetail& out) {
        if (!t.is_object()) return Skip(p, "is not an object");
        std::string wheel, button;
        // The chain stops at the first bad text, so a tier with several faults logs just the first
        // one.
        if (!Text(t, "wheel", p, wheel, true) || !Text(t, "button", p, button, true) ||
            !Text(t, "caption", p, out.quatoText, true))
            return false;
        out.wheelSprite = Sprite{wheel};
        out.buttonSprite = Sprite{button};
        // The number of rewards must equal the wheel's segments exactly; a shorter or longer list
        // refuses the whole tier.
        if (!t.contains("rewards") || !t["rewards"].is_array() || t["rewards"].size() != LuckySpin::kSegments)
            return Skip(p + "rewards", "is not a list of " + std::to_string(LuckySpin::kSegments) + " prizes");
        for (size_t i = 0; i < t["rewards"].size(); ++i) {
            const json& r = t["rewards"][i];
            const std::string at = p + "rewards[" + std::to_string(i) + "]";
            // ["Coin", 100]: a prize kind and how many.
            if (!r.is_array() || r.size() != 2 || !r[0].is_string() || !r[1].is_number_integer())
                return Skip(at, "is not [kind, count]");
            // The type tests above must have passed by now, because get would throw on an entry of
            // another type.
            const int type = AwardTypeFromName(r[0].get<std::string>());
            if (type < 0) return Skip(at, "names no prize kind (\"" + r[0].get<std::string>() + "\")");
            const long long count = r[1].get<long long>();
            // Zero is accepted for kind 0 alone: ["Empty", 0] passes, while ["Coin", 0] refuses
            // the tier.
            if (count < 0 || count > kMostOfAnything || (type != 0 && count == 0))
                return Skip(at, "has a count that is not 1 to " + std::to_string(kMostOfAnything));
            out.rewards.push_back({type, static_cast<int>(count)});
        }
        return true;
    }

    void Packs(const json& g, std::vector<StorePack>& out) {
        if (!g.contains("packs")) return;
        if (!g["packs"].is_array()) return (void)Skip("store.packs", "is not a list");
        for (size_t i = 0; i < g["packs"].size(); ++i) {
            const json& k = g["packs"][i];
            const std::string p = "store.packs[" + std::to_string(i) + "].";
            if (!k.is_object()) {
                Skip(p, "is not an object");
                continue;
            }
            // A fresh pack for each entry, so amounts that are not given stay 0 and nothing
            // carries over from the pack before.
            StorePack pack;
            std::string picture;
            Store::Products& m = pack.product;
            // Five texts are required and the amounts are optional. The first failure ends the
            // chain, so a bad pack gives one log line and is then passed over while the loop goes
            // on.
            const bool good = Text(k, "id", p, m.id, true) && Text(k, "picture", p, picture, true) &&
                              Text(k, "title", p, pack.title, true) && Text(k, "price", p, pack.price, true) && Text(k, "panel", p, pack.panel, true) &&
                              Amount(k, "coin", p, m.coin) && Amount(k, "paperMoney", p, m.paperMoney) &&
                              Amount(k, "preGameBooster1", p, m.preGameBooster1) &&
                              Amount(k, "preGameBooster2", p, m.preGameBooster2) &&
                              Amount(k, "preGameBooster3", p, m.preGameBooster3) &&
                              Amount(k, "inGameBooster1", p, m.inGameBooster1) &&
                              Amount(k, "inGameBooster2", p, m.inGameBooster2) &&
                              Amount(k, "inGameBooster3", p, m.inGameBooster3) &&
                              Amount(k, "inGameBooster4", p, m.inGameBooster4) &&
                              Amount(k, "inGameBooster5", p, m.inGameBooster5);
            if (!good) continue;
            if (pack.panel != "coins" && pack.panel != "paperMoney") {
                Skip(p + "panel", "is neither \"coins\" nor \"paperMoney\"");
                continue;
            }
            pack.picture = Sprite{picture};
            out.push_back(std::move(pack));
        }
    }

private:
    std::string source_;
    bool ok_ = true;
};

}  // namespace

int AwardTypeFromName(const std::string& name) {
    // The match is exact, including case: "Coin" gives 1 but "coin" gives -1.
    for (size_t i = 0; i < kAwardTypes.size(); ++i)
        if (name == kAwardTypes[i]) return static_cast<int>(i);
    return -1;
}

bool ParseSpinStoreContent(const std::string& jsonText, SpinStoreContent& out, const std::string& sourceName) {
    // The false argument turns parse exceptions off; broken text comes back as a discarded value,
    // which the next test catches.
    const json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogWarning("{} is not a JSON object; the lucky spin and the store have no content", sourceName);
        return false;
    }
    Reader reader(sourceName);
    // An absent group is not a fault: the text {} returns true and leaves the output as it was.
    if (doc.contains("luckySpin")) {
        if (doc["luckySpin"].is_object())
            reader.Spin(doc["luckySpin"], out.spin);
        else
            reader.Skip("luckySpin", "is not an object");
    }
    if (doc.contains("store")) {
        if (doc["store"].is_object())
            reader.Packs(doc["store"], out.packs);
        else
            reader.Skip("store", "is not an object");
    }
    return reader.ok();
}

SpinStoreContent SpinStoreContentFromAssets() {
    SpinStoreContent content;
    const auto text = ReadTextAsset("data/main_page.json");
    if (!text) {
        LogWarning("data/main_page.json is missing; the lucky spin and the store have no content");
        return content;
    }
    // The result can be ignored because each fault has been logged, and whatever was read
    // correctly is still returned.
    ParseSpinStoreContent(*text, content);
    return content;
}
