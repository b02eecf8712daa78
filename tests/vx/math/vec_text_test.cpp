/*
 * Checks the text form of glm vectors. Writing gives comma-separated components with six
 * significant digits and no blanks. Reading returns the caller's default unless every component
 * parses, and tolerates only leading blanks and trailing text. A test pins that neither direction
 * follows the process-wide locale, and another that a write-then-read round trip keeps six
 * significant digits.
 */
#include "vx/math/vec_text.h"

#include "geometry_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <string>

using vx::math::from_string;
using vx::math::to_string;
using vx::test::expect_vec;

namespace {

// The defaults match no value any case parses, so a fallback to them is unmistakable.
const glm::vec2 kDef2(-99, -99);
const glm::vec3 kDef3(-7, -7, -7);

// A locale whose numbers use a decimal comma and group thousands, as a
// German-speaking user's would.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale {
public:
    // std::locale::global returns the locale it replaces; the destructor puts it back, so a
    // changed locale cannot leak into later tests.
    explicit GlobalLocale(const std::locale& locale) : previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

}  // namespace

TEST(VecText, Vec2WritesSixSignificantDigitsWithoutBlanks) {
    const struct {
        glm::vec2 v;
        const char* text;
    } cases[] = {
        {{12.5f, -3}, "12.5,-3"},
        {{0.1f, 2}, "0.1,2"},
        {{1234567, 0}, "1.23457e+06,0"},
        {{1.0f / 3.0f, 200}, "0.333333,200"},
        {{400, 200.5f}, "400,200.5"},
        {{0.00001f, -0.0001f}, "1e-05,-0.0001"},
        {{999999, 1000000}, "999999,1e+06"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_string(c.v), c.text);
    }
    EXPECT_EQ(to_string(glm::vec3(1, -2.5f, 1e7f)), "1,-2.5,1e+07");
}

// Blanks before a number and text after the second one are accepted. A wrong separator, a missing
// second number or no number fails. "3,5,-2" reads the first two and ignores the rest.
TEST(VecText, Vec2ReadingIsTolerantOnlyWhereStated) {
    const struct {
        const char* text;
        bool parsed;
        glm::vec2 v;
    } cases[] = {
        {"3.5,-2", true, {3.5f, -2}},
        {" 3.5 , -2", true, {3.5f, -2}},
        {"3.5,-2xyz", true, {3.5f, -2}},
        {"1.23457e+06,0", true, {1234570, 0}},
        {"3.5;-2", false, {}},
        {"3.5,", false, {}},
        {"", false, {}},
        {"abc", false, {}},
        {"3,5,-2", true, {3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const glm::vec2 v = from_string(c.text, kDef2);
        if (c.parsed) {
            expect_vec(v, c.v.x, c.v.y);
        } else {
            expect_vec(v, kDef2.x, kDef2.y);
        }
    }
}

TEST(VecText, Vec3Reading) {
    expect_vec(from_string("1,2,3", kDef3), 1, 2, 3);
    // A vec3 needs all three numbers; a wrong separator at either place falls back to the default.
    for (const char* bad : {"1,2", "1,2;3", "1;2,3", ""}) {
        SCOPED_TRACE(bad);
        expect_vec(from_string(bad, kDef3), kDef3.x, kDef3.y, kDef3.z);
    }
}

TEST(VecText, WireFormIsIndependentOfTheProcessLocale) {
    // Under this locale a locale-aware writer would give "1.234,5"; the expected "1234.5" shows
    // the classic form is kept.
    const GlobalLocale german(std::locale(std::locale::classic(), new DecimalComma));
    EXPECT_EQ(to_string(glm::vec2(1234.5f, -0.25f)), "1234.5,-0.25");
    EXPECT_EQ(to_string(glm::vec3(1234.5f, 2, 3)), "1234.5,2,3");
    expect_vec(from_string("1234.5,-0.25", kDef2), 1234.5f, -0.25f);
    const glm::vec3 v = from_string("1.5,2,3", kDef3);
    EXPECT_FLOAT_EQ(v.x, 1.5f);
}

TEST(VecText, RoundTripKeepsSixSignificantDigits) {
    for (const glm::vec2 v : {glm::vec2(-400.25f, 17), glm::vec2(0.5f, 1e-3f), glm::vec2(123456, -654321)}) {
        const glm::vec2 back = from_string(to_string(v), kDef2);
        // The tolerance is relative, 1e-5 of the value, which six significant digits always meet.
        EXPECT_NEAR(back.x, v.x, std::abs(v.x) * 1e-5f);
        EXPECT_NEAR(back.y, v.y, std::abs(v.y) * 1e-5f);
    }
}
