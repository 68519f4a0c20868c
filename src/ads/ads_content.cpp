/*
 * Builds an AdsContent from a JSON asset and environment variables, and copies its network part
 * into an AdvManager. LoadAdsContent starts from the defaults, lets a Reader overwrite the fields
 * that are present and valid, applies the environment last so that it wins, and then logs the
 * collected problems. Positions tie the parts together: entries 0 and 1 of the keys are the
 * indexes that ConfigureAdvManager gives the manager, and a zone's place in its list is the reward
 * it serves.
 */
#include "ads/ads_content.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/problems.h"
#include "platform/services.h"

using tav::LocalAdSettings;
using tav::LogWarning;
using tav::Problem;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Text;

namespace {

using nlohmann::json;
constexpr const char* kFile = "data/ads.json";

// Reads the fields it is asked for; a bad one is noted (by its name only: values may
// be keys) and its default kept.
class Reader {
public:
    Problems problems;

    // An absent field is no problem: out keeps the value the caller put there, which is the
    // default. Number and Text work the same way.
    void Bool(const json& o, const char* field, const std::string& path, bool& out) {
        if (!o.contains(field)) return;
        if (o[field].is_boolean())
            out = o[field].get<bool>();
        else
            Bad(path + field, "is not true or false");
    }
    template <class T>
    void Number(const json& o, const char* field, const std::string& path, T& out, double least, double most) {
        if (!o.contains(field)) return;
        const json& v = o[field];
        // The type test must come first, since reading a text as a double would throw. Both ends
        // of the range are accepted.
        if (v.is_number() && v.get<double>() >= least && v.get<double>() <= most)
            out = static_cast<T>(v.get<double>());
        else
            Bad(path + field, "is not a number from " + fmt::format("{}", least) + " to " + fmt::format("{}", most));
    }
    void Text(const json& o, const char* field, const std::string& path, std::string& out) {
        if (!o.contains(field)) return;
        if (o[field].is_string())
            out = o[field].get<std::string>();
        else
            Bad(path + field, "is not a text");
    }
    void Network(const json& root, const char* name, bool& enabled, AgencyKey& out) {
        out.name = name;
        if (!root.contains(name)) return;
        const json& n = root[name];
        const std::string path = std::string(name) + ".";
        if (!n.is_object()) return Bad(name, "is not an object");
        Bool(n, "enabled", path, enabled);
        Text(n, "appKey", path, out.generalKey);
        if (!n.contains("zones")) return;
        if (!n["zones"].is_array()) return Bad(path + "zones", "is not a list");
        for (size_t i = 0; i < n["zones"].size(); ++i) {
            const json& z = n["zones"][i];
            const std::string at = path + "zones[" + std::to_string(i) + "].";
            AdvManager::Key key;
            // A zone with a bad id still takes its place, with an empty key. Dropping it would
            // shift the later ones: with zone 1 gone, zone 2 would serve reward 1.
            if (!z.is_object() || !z.contains("id") || !z["id"].is_string()) {
                Bad(at + "id", "is missing or not a text");
                key.name = "zone " + std::to_string(i);
            } else {
                key.key = z["id"].get<std::string>();
                key.name = z.contains("name") && z["name"].is_string() ? z["name"].get<std::string>()
                                                                       : "zone " + std::to_string(i);
            }
            out.zoneKey.push_back(std::move(key));  // kept in place: zone k serves reward k
        }
    }

private:
    void Bad(const std::string& field, const std::string& what) { problems.Add(kFile, 0, field, what); }
};

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // Empty parts are kept so that positions hold: "a,,b" gives "a", "" and "b". The <= makes a
    // comma at the end count too: after "a," from is 2, equal to the size, and one more empty part
    // is added.
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        const size_t to = comma == std::string::npos ? text.size() : comma;
        out.push_back(text.substr(from, to - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// The environment's values replace the content's; zone labels stay where ids are replaced.
void Override(AgencyKey& agency, const char* appKeyVariable, const char* zonesVariable) {
    // An unset variable and an empty one are treated alike: the content's value stays.
    if (const char* v = std::getenv(appKeyVariable); v && *v) agency.generalKey = v;
    const char* v = std::getenv(zonesVariable);
    if (!v || !*v) return;
    const std::vector<std::string> ids = SplitCommas(v);
    for (size_t i = 0; i < ids.size(); ++i) {
        // The list grows along with i, so one push_back is enough to make zoneKey[i] exist. Zones
        // beyond the given ids keep the ids they had.
        if (i >= agency.zoneKey.size()) agency.zoneKey.push_back({"zone " + std::to_string(i), ""});
        agency.zoneKey[i].key = ids[i];
    }
}

}  // namespace

AdsContent LoadAdsContent() {
    AdsContent content;
    // Both entries exist before anything is read, because the Override calls below use keys[0] and
    // keys[1] even when the file is missing or broken.
    content.keys = {AgencyKey{"Adivery", "", {}}, AgencyKey{"Tapsell", "", {}}};
    Reader r;
    const auto text = ReadTextAsset(kFile);
    if (!text) {
        LogWarning("{} is missing; rewarded videos have no keys", kFile);
    } else {
        // The false argument turns exceptions off, so broken JSON comes back as a discarded value,
        // tested next.
        const json root = json::parse(*text, nullptr, false);
        if (root.is_discarded() || !root.is_object()) {
            r.problems.Add(kFile, 0, "", "is not a JSON object");
        } else {
            r.Network(root, "adivery", content.adivery, content.keys[0]);
            r.Network(root, "tapsell", content.tapsell, content.keys[1]);
            if (root.contains("freeCoins") && root["freeCoins"].is_object()) {
                r.Text(root["freeCoins"], "timerName", "freeCoins.", content.freeCoinsTimerName);
                r.Number(root["freeCoins"], "cooldown", "freeCoins.", content.freeCoinsCooldown, 1, 7 * 86400);
            }
            if (root.contains("localNetwork") && root["localNetwork"].is_object()) {
                const json& l = root["localNetwork"];
                const std::string p = "localNetwork.";
                LocalAdSettings& s = content.local;
                r.Bool(l, "connected", p, s.connected);
                r.Number(l, "fillRate", p, s.fillRate, 0, 1);
                r.Number(l, "fillDelay", p, s.fillDelay, 0, 60);
                r.Number(l, "videoSeconds", p, s.videoSeconds, 0.5, 120);
                r.Number(l, "requestFailureRate", p, s.requestFailureRate, 0, 1);
                r.Number(l, "showFailureRate", p, s.showFailureRate, 0, 1);
                r.Bool(l, "initializeFails", p, s.initializeFails);
            }
        }
    }
    Override(content.keys[0], "TAVORIN_ADIVERY_APP_KEY", "TAVORIN_ADIVERY_PLACEMENTS");
    Override(content.keys[1], "TAVORIN_TAPSELL_APP_KEY", "TAVORIN_TAPSELL_ZONES");
    for (const Problem& p : r.problems) LogWarning("{}; the default is kept", p.Describe());
    return content;
}

// The two indexes are positions in keys, in the order LoadAdsContent fills it. This has to run
// before the manager's Start, which reads the switches, the keys and the indexes.
void ConfigureAdvManager(AdvManager& adv, const AdsContent& content) {
    adv.adivery = content.adivery;
    adv.tapsell = content.tapsell;
    adv.keys = content.keys;
    adv._adivery = 0;
    adv._tapsell = 1;
}
