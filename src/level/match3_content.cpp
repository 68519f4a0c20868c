/*
 * Turns the JSON text of the level scene's content into a Match3Content, field by field, so that
 * one bad value costs only itself. ParseMatch3Content parses the text and hands the document to a
 * Reader, whose typed methods each check a field and then either write it into the caller's struct
 * or record and log a problem. Fields absent from the text are passed over in silence.
 * Match3ContentFromAssets starts from a default struct, so whatever is absent or rejected keeps
 * its default there.
 */
#include "level/match3_content.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/services.h"

// Of the runtime.
using tav::LogWarning;
using tav::Problem;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Sprite;

namespace {

using nlohmann::json;

// The length both booster lists must have: a list of four or six entries is refused whole, not
// padded or cut.
constexpr size_t kInGameBoosters = 5;

// Collects the fields that were not usable, for one log line each.
class Reader {
public:
    // Keeps a reference to the name, not a copy, so the string must outlive the reader.
    explicit Reader(const std::string& source) : source_(source) {}

    const Problems& problems() const { return problems_; }

    // Leaves the target alone, so the value it held before the read stays. The entry just added is
    // the last one, and its description is what gets logged.
    void Skip(const std::string& field, const std::string& why) {
        problems_.Add(source_, 0, "", field + " " + why + "; using the default");
        LogWarning(problems_[problems_.size() - 1].Describe());
    }

    // Whole numbers pass too: 5 is read as 5.0.
    void Number(const json& obj, const char* field, const std::string& path, float& out) {
        // Indexing a const json object with a key it lacks is undefined, so the presence test must
        // come first.
        if (!obj.contains(field)) return;
        const json& v = obj[field];
        if (v.is_number())
            out = v.get<float>();
        else
            Skip(path + field, "is not a number");
    }

    // A number written with a fraction is refused even when it is whole in value: 3 passes, 3.0
    // does not.
    void Integer(const json& obj, const char* field, const std::string& path, int& out) {
        if (!obj.contains(field)) return;
        const json& v = obj[field];
        if (v.is_number_integer())
            out = v.get<int>();
        else
            Skip(path + field, "is not a whole number");
    }

    // Takes true and false only; 0 and 1 count as problems.
    void Flag(const json& obj, const char* field, bool& out) {
        if (!obj.contains(field)) return;
        const json& v = obj[field];
        if (v.is_boolean())
            out = v.get<bool>();
        else
            Skip(field, "is not true or false");
    }

    // A list of whole numbers from `least` to a billion; with `count` > 0 it must
    // have exactly that many entries.
    void WholeNumbers(const json& obj, const char* field, const std::string& what, long long least, size_t count,
                      std::vector<int>& out) {
        if (!obj.contains(field)) return;
        const json& v = obj[field];
        if (!v.is_array()) return Skip(field, "is not a list");
        if (count > 0 && v.size() != count)
            return Skip(field, "has " + std::to_string(v.size()) + " entries, not " + std::to_string(count));
        // Filled aside and moved into the target at the end, so a bad entry halfway leaves the old
        // list intact.
        std::vector<int> values;
        for (size_t i = 0; i < v.size(); ++i) {
            // The type is tested first because reading a number out of a text would throw. The
            // upper limit keeps the later conversion to int from overflowing.
            if (!v[i].is_number_integer() || v[i].get<long long>() < least || v[i].get<long long>() > 1'000'000'000)
                return Skip(std::string(field) + "[" + std::to_string(i) + "]", "is not " + what);
            values.push_back(v[i].get<int>());
        }
        out = std::move(values);
    }

    void Difficulties(const json& obj, std::vector<DifficultyLevels>& out) {
        if (!obj.contains("difficultyLevels")) return;
        const json& list = obj["difficultyLevels"];
        if (!list.is_array()) return Skip("difficultyLevels", "is not a list");
        std::vector<DifficultyLevels> levels;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = "difficultyLevels[" + std::to_string(i) + "].";
            const json& e = list[i];
            // The path ends in a dot for the fields below it; here the dot is cut off, so the
            // problem names "difficultyLevels[2]".
            if (!e.is_object()) {
                // Keep the indices of the level table: a broken entry becomes a plain one.
                Skip(path.substr(0, path.size() - 1), "is not an entry");
                levels.emplace_back();
                continue;
            }
            levels.push_back(Difficulty(e, path));
        }
        out = std::move(levels);
    }

private:
    // Starts from a fresh DifficultyLevels, so a skipped field falls back to that type's default
    // and not to an entry already in the target list.
    DifficultyLevels Difficulty(const json& e, const std::string& path) {
        DifficultyLevels d;
        if (e.contains("name")) {
            if (e["name"].is_string())
                d.name = e["name"].get<std::string>();
            else
                Skip(path + "name", "is not a text");
        }
        Integer(e, "baseCoins", path, d.baseCoins);
        Integer(e, "baseStars", path, d.baseStars);
        if (e.contains("images")) {
            if (e["images"].is_object())
                Images(e["images"], path + "images.", d);
            else
                Skip(path + "images", "is not a group of image names");
        }
        if (e.contains("color")) {
            const json& c = e["color"];
            // The range test comes before the narrowing to uint8_t, where 256 would wrap to 0.
            const auto isByte = [](const json& v) {
                return v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 255;
            };
            // The colour is taken as a whole: one bad component keeps all three defaults. The size
            // is checked before the entries are indexed.
            if (c.is_array() && c.size() == 3 && isByte(c[0]) && isByte(c[1]) && isByte(c[2])) {
                d.ColorR = c[0].get<uint8_t>();
                d.ColorG = c[1].get<uint8_t>();
                d.ColorB = c[2].get<uint8_t>();
            } else {
                Skip(path + "color", "is not three bytes (red, green, blue)");
            }
        }
        return d;
    }

    void Images(const json& images, const std::string& path, DifficultyLevels& d) {
        const std::pair<const char*, Sprite DifficultyLevels::*> fields[] = {
            {"PanelLeft", &DifficultyLevels::PanelLeft},
            {"PanelRight", &DifficultyLevels::PanelRight},
            {"SettingsBarClosed", &DifficultyLevels::SettingsBarClosed},
            {"SettingsBarOpened", &DifficultyLevels::SettingsBarOpened},
            {"AwardWindow", &DifficultyLevels::AwardWindow},
            {"OutOfMoveWindow", &DifficultyLevels::OutOfMoveWindow},
            {"BuyBoosterWindow", &DifficultyLevels::BuyBoosterWindow},
            {"ExitWindow", &DifficultyLevels::ExitWindow},
            {"CloseButton", &DifficultyLevels::CloseButton},
            {"IntroWindow", &DifficultyLevels::IntroWindow},
        };
        // Walks the names in the text rather than the table, so a misspelt or differently cased
        // name is reported instead of silently ignored.
        for (const auto& item : images.items()) {
            const std::string key = item.key();
            const json& value = item.value();
            const auto* field = std::find_if(std::begin(fields), std::end(fields),
                                             [&](const auto& f) { return key == f.first; });
            if (field == std::end(fields)) {
                Skip(path + key, "is not a window image of the level scene");
                continue;
            }
            if (!value.is_string()) {
                Skip(path + key, "is not an image name");
                continue;
            }
            d.*(field->second) = Sprite{value.get<std::string>()};
        }
    }

    const std::string& source_;
    Problems problems_;
};

}  // namespace

Problems ParseMatch3Content(const std::string& jsonText, Match3Content& out, const std::string& sourceName) {
    // With exceptions off, malformed text yields a discarded value, tested next. Comments are
    // allowed in the text.
    const json doc = json::parse(jsonText, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        Problems p(Problem{sourceName, 0, "", "not a JSON object; using the defaults"});
        LogWarning(p.Describe());
        // Unlike a single bad field, this resets everything the caller had in the struct.
        out = Match3Content{};
        return p;
    }
    Reader r(sourceName);
    r.Number(doc, "timeBetweenMoves", "", out.timeBetweenMoves);
    if (doc.contains("scoreMultipliers")) {
        const json& m = doc["scoreMultipliers"];
        if (m.is_object()) {
            r.Number(m, "LevelCompleteScoreMultiplier", "scoreMultipliers.", out.LevelCompleteScoreMultiplier);
            r.Number(m, "movesLeftScoreMultiplier", "scoreMultipliers.", out.movesLeftScoreMultiplier);
        } else {
            r.Skip("scoreMultipliers", "is not a group");
        }
    }
    // A count of 0 accepts a list of any length, even an empty one, which then replaces the old
    // list.
    r.WholeNumbers(doc, "requiredCoinsList", "a price in coins", 0, 0, out.requiredCoinsList);
    r.WholeNumbers(doc, "boosterPrices", "a price in coins", 0, kInGameBoosters, out.boosterPrices);
    r.WholeNumbers(doc, "boostersOpeningLevel", "a level number", 1, kInGameBoosters, out.boostersOpeningLevel);
    r.Flag(doc, "extraMovesFromPurchases", out.extraMovesFromPurchases);
    r.Flag(doc, "restrictFourPieceMatches", out.restrictFourPieceMatches);
    r.Flag(doc, "restrictFivePieceMatches", out.restrictFivePieceMatches);
    r.Difficulties(doc, out.difficultyLevels);
    return r.problems();
}

Match3Content Match3ContentFromAssets() {
    Match3Content c;
    const std::string name = "data/match3.json";
    // The returned problems can be dropped here, as each was logged when it was found.
    if (auto text = ReadTextAsset(name))
        ParseMatch3Content(*text, c, name);
    else
        LogWarning("{}: not found; using the defaults", name);
    return c;
}

