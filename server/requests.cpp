/*
 * Turns a decoded query into a checked Upload or RankingAsk, and ranked rows into the
 * colon-separated answer texts. CheckUpload and CheckRanking each make one Reader, pull the fields
 * through it and hand the record to Result, which gives out either the record or the problem
 * noted. Reading carries on after a problem but yields only defaults, so the order of the reads
 * decides which problem is reported. Both answer writers pass names through FieldText, and
 * RankingAnswer also puts PublicId in place of other players' ids.
 */
#include "requests.h"

#include <openssl/evp.h>

#include <charconv>

namespace tav::server {

namespace {

// No id that passes can hold ":" or a line break; RankingAnswer and PublicId depend on that.
bool IsIdText(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdBytes) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool IsShortPrintableAscii(std::string_view text, size_t max) {
    if (text.size() > max) return false;
    // A byte above 0x7E is refused whether char is signed or not: 0xC3 reads as -61 and fails the
    // first test, or as 195 and fails the second.
    for (char c : text)
        if (c < 0x20 || c > 0x7E || c == ':') return false;
    return true;
}

// Reads the query's values one by one; the first problem wins.
class Reader {
public:
    Reader(const Query& q, size_t rawBytes) : q_(q) {
        if (rawBytes > kMaxQueryBytes) problem = "the query is longer than 4096 bytes";
    }
    std::string problem;

    // Nullopt means that a problem is noted, now or earlier; an optional key that is absent gives
    // an empty string instead.
    std::optional<std::string> Text(const std::string& key, bool required) {
        if (!problem.empty()) return std::nullopt;
        const size_t n = q_.count(key);
        if (n > 1) return Fail(key + " is given more than once");
        if (n == 0) {
            if (required) return Fail(key + " is missing");
            return std::string();
        }
        return q_.find(key)->second;
    }
    int32_t Number(const std::string& key, int32_t absent) {
        auto text = Text(key, false);
        if (!text) return absent;
        // Text gives "" both for an absent key and for an empty value. The count tells them apart:
        // no coin at all gives the default, while "coin=" goes on to ParseInt32 and is refused.
        if (!q_.count(key)) return absent;
        auto n = ParseInt32(*text);
        if (!n) {
            Fail(key + " is not a whole number of 32 bits");
            return absent;
        }
        return *n;
    }
    std::string Id() {
        auto id = Text("id", true);
        if (id && !IsIdText(*id)) Fail("id must be 1 to 64 letters, digits, '.', '_' or '-'");
        return id.value_or("");
    }
    std::string Game() {
        auto g = Text("game", true);
        if (g && (g->empty() || !IsShortPrintableAscii(*g, 32))) Fail("game must be 1 to 32 plain characters");
        return g.value_or("");
    }
    std::string Short(const std::string& key) {
        auto t = Text(key, false);
        if (t && !IsShortPrintableAscii(*t, 32)) Fail(key + " must be at most 32 plain characters");
        return t.value_or("");
    }
    std::string Name() {
        auto name = Text("name", false);
        if (!name) return "";
        // Validity comes first, because Utf8Length counts characters only in valid text. A bad
        // name is still returned, but Result then drops the whole record.
        if (!IsValidUtf8(*name)) Fail("name is not UTF-8");
        else if (Utf8Length(*name) > kMaxNameCharacters) Fail("name is longer than 64 characters");
        return *name;
    }

private:
    std::nullopt_t Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return std::nullopt;
    }
    const Query& q_;
};

template <class T>
Checked<T> Result(T value, Reader& r) {
    Checked<T> out;
    if (r.problem.empty())
        out.value = std::move(value);
    else
        out.problem = r.problem;
    return out;
}

}  // namespace

Checked<Upload> CheckUpload(const Query& q, size_t rawQueryBytes) {
    Reader r(q, rawQueryBytes);
    Upload u;
    // With the id missing and coin=abc, the id is reported, because it is read first. CheckRanking
    // reads its numbers before the id, so there the number would be.
    u.id = r.Id();
    u.name = r.Name();
    u.coin = r.Number("coin", 0);
    u.papermoney = r.Number("papermoney", 0);
    u.star = r.Number("star", 0);
    u.level = r.Number("level", 1);
    u.entery = r.Number("entery", 1);
    u.version = r.Short("version");
    u.market = r.Short("market");
    u.game = r.Game();
    return Result(std::move(u), r);
}

Checked<RankingAsk> CheckRanking(const Query& q, size_t rawQueryBytes) {
    Reader r(q, rawQueryBytes);
    RankingAsk a;
    a.level = r.Number("level", 1);
    a.coin = r.Number("coin", 0);
    a.id = r.Id();
    a.game = r.Game();
    return Result(std::move(a), r);
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 that a two-byte form must
        // reach, so it fails.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    // Eleven characters are just enough for the longest value, -2147483648.
    if (text.empty() || text.size() > 11) return std::nullopt;
    const char* first = text.data();
    if (*first == '+') return std::nullopt;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 and is
    // caught by the end test; 2147483648 is out of range and is caught by ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string FieldText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ':')
            out += "\xE2\x88\xB6";  // U+2236 RATIO, which looks like a colon
        else if (u < 0x20 || u == 0x7F)
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string PublicId(const std::string& game, const std::string& id) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The line break keeps pairs apart: neither a checked game nor a checked id can hold one, so
    // "ab" with "c" and "a" with "bc" give different inputs.
    const std::string input = game + '\n' + id;
    EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < 8 && i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

std::string RankingAnswer(const std::vector<Ranked>& rows, const std::string& game, const std::string& askerId,
                          int64_t players, int64_t firstRank, int64_t askerRank) {
    // With no rows there are still four fields, for example "OK:0:0:0"; each row adds five between
    // the "OK" and the last three.
    std::string out = "OK";
    for (const auto& r : rows) {
        // Ids are checked on the way in, so they hold no ":" and need no escaping.
        out += ':';
        out += r.id == askerId ? r.id : PublicId(game, r.id);
        out += ':' + FieldText(r.name);
        out += ':' + std::to_string(r.stars);
        out += ':' + std::to_string(r.level);
        out += ':' + std::to_string(r.coins);
    }
    out += ':' + std::to_string(players);
    out += ':' + std::to_string(firstRank);
    out += ':' + std::to_string(askerRank);
    return out;
}

std::string TopGamersAnswer(const std::vector<Ranked>& rows) {
    std::string out;
    // Each row ends with its own colon, so the count can follow directly: one row gives
    // "Ann:3:50:1", and no rows give "0".
    for (const auto& r : rows) {
        out += FieldText(r.name);
        out += ':' + std::to_string(r.level);
        out += ':' + std::to_string(r.coins);
        out += ':';
    }
    out += std::to_string(rows.size());
    return out;
}

}  // namespace tav::server
