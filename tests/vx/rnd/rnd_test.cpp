/*
 * Tests vx::rnd by replaying its draws on a reference std::mt19937_64. Replaying proves that every
 * helper takes its value from one shared engine, one distribution step at a time. Tests that need
 * exact values call ini_seed first. The others only check ranges and shapes, since earlier tests
 * have already moved the engine. To see the draws of an untouched engine, the test binary reruns
 * itself as a child process and compares the line the child prints.
 */
#include "vx/rnd/rnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <iostream>
#include <regex>
#include <string>

namespace {

// Builds the line the child prints: three 8-letter uppercase words, then one raw number. The
// parent rebuilds the same line in the same order on its reference engine.
std::string first_keys_line() {
    std::string line = "KEYS:";
    for (int i = 0; i < 3; ++i) {
        line += " " + vx::rnd::next_string(8, true, 1);
    }
    line += " " + std::to_string(vx::rnd::number());
    return line;
}

// Set in the child processes of SameSequenceInEveryFreshProcess, which only
// print their first draws.
constexpr const char* PRINT_DRAWS = "VX_TEST_RND_PRINT_DRAWS";

// Reruns this executable with the marker variable set and a filter selecting only that test, so
// the child takes its printing branch. Returns the first stdout line starting with KEYS:, or an
// empty text when there is none, so a child that crashed or printed nothing fails the comparison.
QString draws_of_fresh_process() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(PRINT_DRAWS, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Rnd.SameSequenceInEveryFreshProcess"});
    // A timeout records a failure but still reads whatever output arrived.
    EXPECT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const auto match = QRegularExpression("^KEYS:[^\n]*", QRegularExpression::MultilineOption).match(out);
    return match.hasMatch() ? match.captured(0) : QString();
}

}  // namespace

TEST(Rnd, SameSequenceInEveryFreshProcess) {
    // The child prints and returns before anything else, so no other draw can come before the
    // printed ones.
    if (qEnvironmentVariableIsSet(PRINT_DRAWS)) {
        std::cout << first_keys_line() << std::endl;
        return;
    }
    // Nothing but static initialisation has run in the child when it draws,
    // so its draws must be those of an engine seeded with 5489.
    std::mt19937_64 reference(5489);
    // 5489 is the standard default seed of std::mt19937_64. Each letter is one step of this
    // distribution, as next_string is expected to take it.
    std::uniform_int_distribution<std::uint64_t> letters('A', 'Z');
    std::string expected = "KEYS:";
    for (int key = 0; key < 3; ++key) {
        expected += ' ';
        for (int i = 0; i < 8; ++i) {
            expected += static_cast<char>(letters(reference));
        }
    }
    // The trailing number is one raw engine output, matching number().
    expected += " " + std::to_string(reference());

    const QString first = draws_of_fresh_process();
    EXPECT_EQ(first.toStdString(), expected);
    // A second fresh child must print the same line, so the start of the sequence is the same on
    // every run.
    EXPECT_EQ(draws_of_fresh_process(), first);
}

TEST(Rnd, IniSeedRestartsWithSeed1000) {
    // Draws first, so that a result matching seed 1000 shows ini_seed reset the engine and not
    // that it happened to be at its start.
    vx::rnd::next_string(8, true, 4);
    vx::rnd::ini_seed();
    std::mt19937_64 reference(1000);
    EXPECT_EQ(vx::rnd::number(), reference());
    EXPECT_EQ(vx::rnd::number(), reference());
}

// Every helper is one step of the one engine through the standard uniform
// distribution (or one raw output), so a mixed run replays exactly on a
// reference engine; a helper that skips, doubles or reshapes a draw shifts
// everything after it.
TEST(Rnd, EveryHelperDrawsFromTheOneEngineInStep) {
    using Range = std::uniform_int_distribution<std::uint64_t>;
    vx::rnd::ini_seed();
    std::mt19937_64 reference(1000);

    EXPECT_EQ(vx::rnd::next_int(0), 0);
    // The reference runs the same one-value distribution even though its result is known. Whatever
    // that consumes from the engine, the helper's call consumed too, and the two stay in step.
    Range(0, 0)(reference);
    // The upper bound is inclusive: next_int(5) matches a distribution over 0..5.
    EXPECT_EQ(vx::rnd::next_int(5), static_cast<int>(Range(0, 5)(reference)));
    EXPECT_EQ(vx::rnd::number_range(7, 7), 7u);
    Range(7, 7)(reference);
    EXPECT_EQ(vx::rnd::number_range(10, 1000), Range(10, 1000)(reference));
    EXPECT_EQ(vx::rnd::letter(), static_cast<char>(Range('A', 'Z')(reference)));
    EXPECT_EQ(vx::rnd::letter_lowercase(), static_cast<char>(Range('a', 'z')(reference)));
    EXPECT_EQ(vx::rnd::digit(), static_cast<char>(Range('0', '9')(reference)));
    for (int i = 0; i < 40; ++i) {
        const auto n = Range(0, 35)(reference);
        // alnum maps 0..25 to 'A'..'Z' and 26..35 to '0'..'9'; for example n = 27 gives '1'.
        EXPECT_EQ(vx::rnd::alnum(), static_cast<char>(n < 26 ? 'A' + n : '0' + (n - 26)));
    }
    // The divisor is 2^64, so one raw output becomes a fraction in [0, 1] that scales into [2, 4].
    // An output of half the range gives 3.0.
    EXPECT_EQ(vx::rnd::next_double(2.0, 4.0), 2.0 + 2.0 * (static_cast<double>(reference()) / 18446744073709551616.0));
    EXPECT_EQ(vx::rnd::number(), reference());
}

TEST(Rnd, NextStringShapes) {
    struct Case {
        unsigned int length;
        bool upper;
        unsigned int count;
        const char* pattern;
    };
    // Words are joined by single spaces, so three empty words give two spaces and a count of 0
    // gives an empty text.
    const Case cases[] = {
        {8, true, 1, "[A-Z]{8}"},
        {3, false, 2, "[a-z]{3} [a-z]{3}"},
        {4, true, 3, "[A-Z]{4} [A-Z]{4} [A-Z]{4}"},
        {0, true, 1, ""},
        {5, true, 0, ""},
        {0, false, 3, "  "},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 50; ++round) {
            const std::string text = vx::rnd::next_string(c.length, c.upper, c.count);
            EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern)))
                << "'" << text << "' for length " << c.length << ", count " << c.count;
        }
    }
}

TEST(Rnd, NextQStringLetters) {
    EXPECT_TRUE(QRegularExpression("^[A-Z]{8}$").match(vx::rnd::next_QString(8, true)).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[a-z]{5}$").match(vx::rnd::next_QString(5, false)).hasMatch());
    EXPECT_TRUE(vx::rnd::next_QString(0, true).isEmpty());
}

TEST(Rnd, CharacterHelpersStayInTheirRanges) {
    for (int i = 0; i < 2000; ++i) {
        const char l = vx::rnd::letter();
        const char s = vx::rnd::letter_lowercase();
        const char d = vx::rnd::digit();
        ASSERT_TRUE(l >= 'A' && l <= 'Z') << l;
        ASSERT_TRUE(s >= 'a' && s <= 'z') << s;
        ASSERT_TRUE(d >= '0' && d <= '9') << d;
    }
}

TEST(Rnd, AlnumCoversLettersAndDigitsEvenly) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<int, 36> seen{};
    // 36 × 2000 = 72000 draws; each character must land strictly between 1500 and 2500.
    const int perChar = 2000;
    for (int i = 0; i < perChar * 36; ++i) {
        const auto pos = alphabet.find(vx::rnd::alnum());
        ASSERT_NE(pos, std::string::npos);
        ++seen[pos];
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // About 45 standard deviations of room each way: a skew, not chance.
        EXPECT_GT(seen[i], perChar * 3 / 4) << alphabet[i];
        EXPECT_LT(seen[i], perChar * 5 / 4) << alphabet[i];
    }
}

TEST(Rnd, WholeNumberRanges) {
    for (int i = 0; i < 500; ++i) {
        // A zero or negative limit gives 0. number_range accepts its bounds in either order.
        EXPECT_EQ(vx::rnd::next_int(0), 0);
        EXPECT_EQ(vx::rnd::next_int(-3), 0);
        EXPECT_LE(vx::rnd::next_int(100), 100);
        const int small = vx::rnd::next_int(5);
        EXPECT_TRUE(small >= 0 && small <= 5) << small;
        EXPECT_EQ(vx::rnd::number_range(7, 7), 7u);
        const auto swapped = vx::rnd::number_range(9, 3);
        EXPECT_TRUE(swapped >= 3 && swapped <= 9) << swapped;
    }
}

TEST(Rnd, NextIntReachesBothEnds) {
    bool zero = false;
    bool five = false;
    // The loop stops as soon as both ends have appeared. Missing one end over 1000 draws has a
    // chance of about (5/6)^1000.
    for (int i = 0; i < 1000 && !(zero && five); ++i) {
        const int v = vx::rnd::next_int(5);
        zero = zero || v == 0;
        five = five || v == 5;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(five);
}

TEST(Rnd, NextDoubleSpansTheInterval) {
    double low = 10.0;
    double high = 0.0;
    for (int i = 0; i < 5000; ++i) {
        const double v = vx::rnd::next_double(2.0, 4.0);
        ASSERT_GE(v, 2.0);
        ASSERT_LE(v, 4.0);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Over 5000 draws, both ends of the interval must be approached to within 0.05.
    EXPECT_LT(low, 2.05);
    EXPECT_GT(high, 3.95);
}
