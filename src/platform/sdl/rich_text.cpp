/*
 * Turns a label's angle-bracket tags into Pango markup in three passes. The text is first cut into
 * tokens that point back into the caller's string, then a stack pairs closing tags with opening
 * ones, and finally the tokens are written out in their order. The `matched` flag set by the
 * second pass decides in the third whether a tag becomes part of a span or is escaped like
 * ordinary text. Only properly nested pairs get the flag, so the spans written are balanced.
 */
#include "platform/sdl/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace tav::sdl {
namespace {

enum class TagType { Bold, Italic, Color, Size };

// `raw` is a view, so a token must not outlive the text it was cut from.
struct Token {
    enum Kind { Text, Open, Close, Break } kind = Text;
    TagType type = TagType::Bold;
    std::string_view raw;   // the source text of the token
    std::string attribute;  // the Pango attribute an opening tag becomes
    bool matched = false;   // an opening or closing tag with its partner
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
    // which plain char can give for UTF-8 bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Strips one pair of equal quotes after trimming, so ` 'red' ` gives `red`, while `"red'` stays as
// it is. The length check keeps a lone quote from counting as both ends.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

// True for an empty string as well, so the caller checks the length first.
bool IsHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The colour names a label may use instead of a number.
std::optional<std::string> NamedColor(const std::string& name) {
    static constexpr std::array<std::pair<const char*, const char*>, 16> kNames{{
        {"black", "000000"}, {"white", "FFFFFF"}, {"red", "FF0000"}, {"green", "008000"},
        {"lime", "00FF00"}, {"blue", "0000FF"}, {"yellow", "FFFF00"}, {"cyan", "00FFFF"},
        {"magenta", "FF00FF"}, {"orange", "FFA500"}, {"purple", "800080"}, {"grey", "808080"},
        {"gray", "808080"}, {"brown", "A52A2A"}, {"navy", "000080"}, {"silver", "C0C0C0"},
    }};
    for (auto& [n, hex] : kNames)
        if (name == n) return std::string(hex);
    return std::nullopt;
}

// foreground="#RRGGBB" (and fgalpha for a translucent colour), or nothing.
std::optional<std::string> ColorAttribute(std::string_view value) {
    std::string v = Lower(Unquote(value));
    std::string hex;
    if (!v.empty() && v[0] == '#') {
        hex = v.substr(1);
        if ((hex.size() != 6 && hex.size() != 8) || !IsHex(hex)) return std::nullopt;
    } else if (auto named = NamedColor(v)) {
        // The table's values have six digits, so a named colour gets no fgalpha.
        hex = *named;
    } else {
        return std::nullopt;
    }
    std::string attr = "foreground=\"#" + hex.substr(0, 6) + "\"";
    if (hex.size() == 8) {
        // IsHex has already passed both digits, so stoi cannot throw. An alpha of 80 hex is 128
        // and becomes 128 * 257 = 32896; FF becomes 65535.
        int alpha = std::stoi(hex.substr(6, 2), nullptr, 16);
        // Pango's alpha runs from 1 to 65535; 0 is not allowed.
        attr += " fgalpha=\"" + std::to_string(std::max(1, alpha * 257)) + "\"";
    }
    return attr;
}

// size="N" in 1024ths of a point; the layout is drawn at 72 dpi, so a point is a pixel.
std::optional<std::string> SizeAttribute(std::string_view value, float pixelsPerUnit) {
    std::string_view v = Unquote(value);
    // "85px" is read as "85". A bare "px" is too short to be cut and then fails as a number.
    if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
    float size = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
    // The number must use up the whole value, so "85 px" is refused for the space left behind.
    // Writing !(size > 0) also turns away NaN, and the upper bound turns away infinity.
    if (ec != std::errc() || end != v.data() + v.size() || !(size > 0) || size > 2000) return std::nullopt;
    // With size 85 and a scale of 0.5 this gives 85 * 0.5 * 1024 = 43520. The floor of 1024 below
    // keeps tiny labels at one point.
    long units = std::lround(static_cast<double>(size) * pixelsPerUnit * 1024.0);
    return "size=\"" + std::to_string(std::max(1024L, units)) + "\"";
}

// What the text between '<' and '>' means, if anything.
std::optional<Token> ParseTag(std::string_view inner, float pixelsPerUnit) {
    // `raw` stays empty here; Tokenize fills it in, since it knows where the brackets are.
    Token t;
    std::string name = Lower(Trim(inner));
    if (name == "br" || name == "br/" || name == "br /") {
        t.kind = Token::Break;
        return t;
    }
    static constexpr std::array<std::pair<const char*, TagType>, 4> kTags{{
        {"b", TagType::Bold}, {"i", TagType::Italic}, {"color", TagType::Color}, {"size", TagType::Size}}};
    if (!name.empty() && name[0] == '/') {
        // The name must follow the slash directly: "/b" closes bold, but "/ b" is no tag.
        for (auto& [n, type] : kTags)
            if (name.substr(1) == n) {
                t.kind = Token::Close;
                t.type = type;
                return t;
            }
        return std::nullopt;
    }
    std::string_view trimmed = Trim(inner);
    size_t eq = trimmed.find('=');
    // Without an equals sign `eq` is npos, and substr then yields the whole trimmed text as the
    // key.
    std::string key = Lower(Trim(trimmed.substr(0, eq)));
    t.kind = Token::Open;
    if (eq == std::string_view::npos) {
        if (key == "b") t.type = TagType::Bold, t.attribute = "weight=\"bold\"";
        else if (key == "i") t.type = TagType::Italic, t.attribute = "style=\"italic\"";
        else return std::nullopt;
        return t;
    }
    std::string_view value = trimmed.substr(eq + 1);
    std::optional<std::string> attr;
    if (key == "color") t.type = TagType::Color, attr = ColorAttribute(value);
    else if (key == "size") t.type = TagType::Size, attr = SizeAttribute(value, pixelsPerUnit);
    // Also reached with an unknown key, or with a value on a tag that takes none, such as "b=1";
    // the tag then stays text.
    if (!attr) return std::nullopt;
    t.attribute = std::move(*attr);
    return t;
}

// `textStart` marks the first character not yet in a token. A rejected tag leaves it alone, so its
// characters join the text around them.
std::vector<Token> Tokenize(std::string_view text, float pixelsPerUnit) {
    std::vector<Token> tokens;
    size_t textStart = 0, i = 0;
    auto flushText = [&](size_t end) {
        if (end > textStart) tokens.push_back(Token{Token::Text, TagType::Bold, text.substr(textStart, end - textStart), {}, false});
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        size_t nextOpen = text.find('<', i + 1);
        if (close == std::string_view::npos) break;  // the rest is text
        // In "1 < 2 <b>x</b>" the first "<" meets another "<" before any ">", so the scan moves on
        // to "<b>" and "1 < 2 " becomes one text token. When there is no further "<", npos is
        // larger than `close` and the tag is tried.
        if (nextOpen < close) {                       // "<" with no tag of its own
            i = nextOpen;
            continue;
        }
        if (auto tag = ParseTag(text.substr(i + 1, close - i - 1), pixelsPerUnit)) {
            flushText(i);
            tag->raw = text.substr(i, close - i + 1);
            tokens.push_back(std::move(*tag));
            textStart = close + 1;
        }
        i = close + 1;
    }
    flushText(text.size());
    return tokens;
}

// Pairs each closing tag with the innermost open tag of its kind; a closing tag
// that would cross another open tag, and an opening tag never closed, stay text.
void MatchTags(std::vector<Token>& tokens) {
    // Holds indices of opening tags not yet closed, innermost last. In "<b><i>x</b></i>" the bold
    // closing tag meets italic on top and stays text, the italic pair matches, and the opening
    // bold tag is left as text.
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind == Token::Open) {
            open.push_back(i);
        } else if (t.kind == Token::Close && !open.empty() && tokens[open.back()].type == t.type) {
            t.matched = tokens[open.back()].matched = true;
            open.pop_back();
        }
    }
}

}  // namespace

// An ampersand is escaped even where the input already holds an entity, so "&amp;" appears on
// screen exactly as typed.
std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string RichTextToMarkup(std::string_view text, float pixelsPerUnit) {
    std::vector<Token> tokens = Tokenize(text, pixelsPerUnit);
    MatchTags(tokens);
    std::string out;
    out.reserve(text.size() + 32);
    for (const Token& t : tokens) {
        switch (t.kind) {
            case Token::Text: out += EscapeMarkup(t.raw); break;
            case Token::Break: out += '\n'; break;
            // The attribute goes in unescaped because it was built from checked hex digits,
            // numbers and fixed words, never from raw label text.
            case Token::Open: out += t.matched ? "<span " + t.attribute + ">" : EscapeMarkup(t.raw); break;
            case Token::Close: out += t.matched ? std::string("</span>") : EscapeMarkup(t.raw); break;
        }
    }
    return out;
}

}  // namespace tav::sdl
