// The one rule for names, as the server and the game's dialog apply it:
// impostors refused or found alike, ordinary names of many scripts taken.

#include "vx/net/NameRule.h"

#include "support/NameSamples.h"

#include <gtest/gtest.h>

namespace name_rule = vx::net::name_rule;

TEST(NameRule, EachImpostorIsRefusedOrLooksLikeItsOwner) {
    for (const auto& pair : vx::test::names::impostors()) {
        const QString owner = "g1:" + pair.owner;
        const QString impostor = "g1:" + pair.impostor;
        SCOPED_TRACE(impostor.toStdString());
        ASSERT_EQ(name_rule::refusal(owner), "");
        EXPECT_EQ(name_rule::refusal(impostor), pair.why);
        if (pair.why.isEmpty()) {
            EXPECT_TRUE(name_rule::look_alike(name_rule::skeletons(owner), name_rule::skeletons(impostor)));
        }
    }
}

TEST(NameRule, OrdinaryNamesOfManyScriptsAreTakenAndNoneLooksLikeAnother) {
    const auto& names = vx::test::names::ordinary();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(name_rule::refusal("g1:" + name), "");
        for (const QString& other : names) {
            EXPECT_EQ(name_rule::look_alike(name_rule::skeletons("g1:" + name), name_rule::skeletons("g1:" + other)),
                      name == other)
                << other.toStdString();
        }
    }
    // Latin beside Han and kana, or Hangul, is a mix the profile allows; a
    // name of many scripts is refused by the first two it mixes.
    EXPECT_EQ(name_rule::refusal(QStringLiteral("g1:Taro\u5C71\u7530\u305F")), "");
    EXPECT_EQ(name_rule::refusal(QStringLiteral("g1:Kim\uAE40")), "");
    EXPECT_EQ(name_rule::refusal(QStringLiteral("\u0394a:Dima")),
              "mixes the scripts Greek and Latin in its group: a group or a name keeps to one script, or to Latin "
              "with Han and Japanese kana, Bopomofo or Hangul");
    // A group of one script and a name of another are fine.
    EXPECT_EQ(name_rule::refusal(QStringLiteral("\u0394\u03B1:Dima")), "");
}

TEST(NameRule, DigitsOfOneSystemAndEachMarkOnceOnACharacter) {
    EXPECT_EQ(name_rule::refusal(QStringLiteral("g1:\u06281\u0663")), "mixes digits of several systems in its name");
    EXPECT_EQ(name_rule::refusal(QStringLiteral("g1:q\u0307\u0307")),
              "has one combining mark twice on a character in its name");
    EXPECT_EQ(name_rule::refusal(QStringLiteral("g1:q\u0307")), "");
    EXPECT_EQ(name_rule::refusal(QStringLiteral("g1:Zoe\u0308")), "is not in the composed form NFC");
    EXPECT_EQ(name_rule::normal_form(QStringLiteral("Zoe\u0308")), QStringLiteral("Zo\u00EB"));
}

TEST(NameRule, ADotAboveTellsNoIJOrLApart) {
    // Turkish capital I with dot, and i with a combining dot, look like I
    // and i; a dot on another letter tells it apart.
    const auto alike = [](const QString& a, const QString& b) {
        return name_rule::look_alike(name_rule::skeletons(a), name_rule::skeletons(b));
    };
    EXPECT_TRUE(alike("g1:ALI", QStringLiteral("g1:AL\u0130")));
    EXPECT_TRUE(alike("g1:ali", QStringLiteral("g1:ali\u0307")));
    EXPECT_TRUE(alike("g1:haj", QStringLiteral("g1:haj\u0307")));
    EXPECT_FALSE(alike("g1:ab", QStringLiteral("g1:a\u1E03")));
}
