// The Persian first names given to nameless leaderboard rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/services.h"

namespace {

// Decodes UTF-8 into code points. A bad lead byte or a sequence cut off by the end sets valid to
// false and returns what was read so far, so callers must check valid before using the result.
std::vector<char32_t> CodePoints(const std::string& s, bool& valid) {
    std::vector<char32_t> out;
    valid = true;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length. A continuation byte in this place
        // matches none of the patterns and gives 0.
        const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            valid = false;
            return out;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
        // D8 A7, 0x18 shifted by six and joined with 0x27 gives U+0627.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The Arabic-script letters with a decomposed form: base + mark composes to them.
bool ComposesWithPrevious(char32_t previous, char32_t mark) {
    static const std::set<std::pair<char32_t, char32_t>> pairs = {
        {0x0627, 0x0653}, {0x0627, 0x0654}, {0x0648, 0x0654}, {0x0627, 0x0655},
        {0x064A, 0x0654}, {0x06D5, 0x0654}, {0x06C1, 0x0654}, {0x06D2, 0x0654},
    };
    // The order counts: the base letter comes first, then the mark.
    return pairs.count({previous, mark}) > 0;
}

}  // namespace

TEST(NamesAsset, AtLeast200PersianFirstNamesInNfcWithoutDuplicates) {
    const auto text = tav::ReadTextAsset("names.txt");
    ASSERT_TRUE(text.has_value());
    ASSERT_FALSE(text->empty());
    EXPECT_EQ(text->back(), '\n');
    std::set<std::string> seen;
    size_t start = 0, line = 0;
    while (start < text->size()) {
        const size_t end = text->find('\n', start);
        const std::string name = text->substr(start, end - start);
        start = end + 1;
        ++line;
        SCOPED_TRACE("line " + std::to_string(line) + ": " + name);
        // A blank line ends the test, even one at the very end of the file.
        ASSERT_FALSE(name.empty());
        bool valid = false;
        const auto cps = CodePoints(name, valid);
        ASSERT_TRUE(valid);
        for (size_t i = 0; i < cps.size(); ++i) {
            const char32_t c = cps[i];
            // Persian letters (the Persian yeh and keheh, never the Arabic ones), and the
            // zero-width non-joiner inside compound names.
            EXPECT_TRUE((c >= 0x0621 && c <= 0x063A) || c == 0x0641 || c == 0x0642 || (c >= 0x0644 && c <= 0x0648) || c == 0x067E || c == 0x0686 ||
                        c == 0x0698 || c == 0x06A9 || c == 0x06AF || c == 0x06CC || c == 0x200C)
                << "U+" << std::hex << static_cast<unsigned>(c);
            if (i > 0) {
                EXPECT_FALSE(ComposesWithPrevious(cps[i - 1], c)) << "not in NFC";
            }
        }
        // insert reports false when the name is already in the set.
        EXPECT_TRUE(seen.insert(name).second) << "given twice";
    }
    // Counts distinct names, so repeated ones do not help to reach 200.
    EXPECT_GE(seen.size(), 200u);
}
