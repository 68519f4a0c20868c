// A label's colour tags taken out so that its own colour shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "presentation/text_tags.h"

TEST(TextTags, ColourTagsGoAndTheRestStays) {
    const std::pair<std::string, std::string> table[] = {
        {"<color=#FFFFFF>مرحله</color> ۱۲", "مرحله ۱۲"},
        {"<size=85><color=#FF0000>a</color></size>", "<size=85>a</size>"},
        {"a<color=#0eaa00>b<color=#FF0000>c</color>d</color>", "abcd"},
        {"no tags<br>at all", "no tags<br>at all"},
        {"", ""},
        {"cut <color=#FF0000 short", "cut "},  // an unclosed tag ends the text
    };
    for (const auto& [text, shown] : table) EXPECT_EQ(WithoutColorTags(text), shown) << text;
}
