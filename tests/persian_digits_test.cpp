/*
 * Checks that digits in shown text become Persian while digits inside markup tags, and all other
 * characters, stay as they are, and that PersianNumber does the same for a negative integer.
 */
#include "presentation/persian_digits.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(PersianDigits, DigitsBecomePersianAndTagsStayReadable) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"0123456789", "۰۱۲۳۴۵۶۷۸۹"},
        {"-45", "-۴۵"},
        {"12:05", "۱۲:۰۵"},
        {"<size=85>7</size>", "<size=85>۷</size>"},
        {"<color=#FF0000>x3</color> سکه", "<color=#FF0000>x۳</color> سکه"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToPersianDigits(c.in), c.out) << c.in;
    EXPECT_EQ(PersianNumber(-1200), "-۱۲۰۰");
}

}  // namespace
}  // namespace tav
