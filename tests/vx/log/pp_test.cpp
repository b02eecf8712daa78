/*
 * Checks the vx print shortcuts against the log captured by the LoggedTest fixture. It covers each
 * level's plain overloads, the numbered separator lines, and the templates that replace each $ in
 * a pattern with a value's text. The Counted type is formatted through a specialization of
 * vx::obj_to_stream and records how often a value was turned into text. That count shows that
 * calls dropped by the current level never format their arguments.
 */
#include "vx/log/pp.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vx::log::LOG_LEVEL;

// A value that counts how often the formatter asked for its text.
struct Counted {
    // The counter lives outside the value, so a const Counted can still record each formatting.
    int* formatted;
};

}  // namespace

// The template formatter gets a value's text through obj_to_stream; this specialization also
// counts each call.
template <>
void vx::obj_to_stream<Counted>(std::ostream& out, const Counted& value) {
    ++*value.formatted;
    out << "counted";
}

namespace {

using PrintShortcuts = vx::test::LoggedTest;

// One function pointer per overload; the pointer type selects which overload of the overloaded
// name is taken.
struct Family {
    LOG_LEVEL level;
    void (*none)();
    void (*qstring)(const QString&);
    void (*stdString)(const std::string&);
    void (*cText)(const char*);
    void (*indented)(unsigned int, const char*);
};

// Eight calls per level give eight lines. The bare call writes an empty line, and a null C string
// writes the text nullptr. The indented form writes that many leading spaces, and none for 0.
TEST_F(PrintShortcuts, EveryOverloadWritesOneLineAtItsLevel) {
    const std::vector<Family> families = {
        {vx::log::LEVEL_DEBUG, vx::pp, vx::pp, vx::pp, vx::pp, vx::pp},
        {vx::log::LEVEL_INFO, vx::pp_info, vx::pp_info, vx::pp_info, vx::pp_info, vx::pp_info},
        {vx::log::LEVEL_WARN, vx::pp_warn, vx::pp_warn, vx::pp_warn, vx::pp_warn, vx::pp_warn},
        {vx::log::LEVEL_ERROR, vx::pp_error, vx::pp_error, vx::pp_error, vx::pp_error, vx::pp_error},
        {vx::log::LEVEL_TRACE, vx::pp_trace, vx::pp_trace, vx::pp_trace, vx::pp_trace, vx::pp_trace},
    };
    for (const Family& family : families) {
        log.clear();
        family.none();
        family.qstring(QString::fromUtf8("Grüße"));
        family.stdString(std::string("std text"));
        family.cText("c text");
        family.cText(nullptr);
        family.indented(4, "x");
        family.indented(2, nullptr);
        family.indented(0, "flush");

        const std::vector<std::string> expected = {"", "Grüße", "std text", "c text", "nullptr", "    x", "  nullptr",
                                                   "flush"};
        const auto lines = log.lines();
        // ASSERT stops the test before the loop indexes past a short result.
        ASSERT_EQ(lines.size(), expected.size()) << family.level;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, expected[i]) << family.level << " #" << i;
            EXPECT_EQ(lines[i].level, family.level) << family.level << " #" << i;
        }
    }
}

TEST_F(PrintShortcuts, SeparatorLinesCountSeparately) {
    // The two line counters are shared globals that earlier tests advance, so the expected texts
    // are built from the values read here.
    const unsigned int debugBefore = vx::counterDebugLine;
    const unsigned int infoBefore = vx::counterInfoLine;
    vx::pp_line();
    vx::pp_line();
    vx::pp_info_line();
    vx::pp_empty();

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    // Each debug separator advances only the debug counter, giving before+1 and then before+2. The
    // info separator counts from its own value.
    EXPECT_EQ(lines[0].text, "---- [ " + std::to_string(debugBefore + 1) + " ] ------");
    EXPECT_EQ(lines[1].text, "---- [ " + std::to_string(debugBefore + 2) + " ] ------");
    EXPECT_EQ(lines[1].level, vx::log::LEVEL_DEBUG);
    EXPECT_EQ(lines[2].text, "=== [ " + std::to_string(infoBefore + 1) + " ] ======");
    EXPECT_EQ(lines[2].level, vx::log::LEVEL_INFO);
    // pp_empty writes an empty line at debug level.
    EXPECT_EQ(lines[3].text, "");
    EXPECT_EQ(lines[3].level, vx::log::LEVEL_DEBUG);
}

TEST_F(PrintShortcuts, TemplatesFillOneValue) {
    // The explicit template argument fixes the value's type, and the single $ takes its decimal
    // text.
    vx::pp_info<int>("tmTravel, ms:$", 5000);
    vx::pp<long long>("big:$", -9000000000LL);
    vx::pp_error<unsigned short>("port $ refused", 443);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "tmTravel, ms:5000");
    EXPECT_EQ(lines[0].level, vx::log::LEVEL_INFO);
    EXPECT_EQ(lines[1].text, "big:-9000000000");
    EXPECT_EQ(lines[1].level, vx::log::LEVEL_DEBUG);
    EXPECT_EQ(lines[2].text, "port 443 refused");
    EXPECT_EQ(lines[2].level, vx::log::LEVEL_ERROR);
}

TEST_F(PrintShortcuts, TemplatesFillEveryValueAndFormatNothingTheLevelDrops) {
    int formatted = 0;
    const Counted value{&formatted};
    // With the level at info, the trace and debug calls below are dropped, including the indented
    // pp. formatted stays 0 because dropped calls never ask for the text.
    vx::log::set_log_level(vx::log::LEVEL_INFO);
    vx::pp_trace("t=$ $", value, 1);
    vx::pp("d=$", value);
    vx::pp_trace(QStringLiteral("dropped"));
    vx::pp(3, "dropped");
    EXPECT_EQ(formatted, 0);
    EXPECT_TRUE(log.lines().empty());

    vx::pp_warn("w=$ i=$ d=$ s=$", value, -4, 0.5, std::string("x"));
    vx::pp_info("i=$", value);
    vx::log::set_log_level(vx::log::LEVEL_TRACE);
    vx::pp_trace("t=$", value);
    // Three calls passed the level, one each at warn, info and trace, and Counted was formatted
    // once in each.
    EXPECT_EQ(formatted, 3);
    // Values fill the $ marks from left to right; a double shows six decimals, so 0.5 prints as
    // 0.500000.
    EXPECT_EQ(at(vx::log::LEVEL_WARN), std::vector<std::string>{"w=counted i=-4 d=0.500000 s=x"});
    EXPECT_EQ(at(vx::log::LEVEL_INFO), std::vector<std::string>{"i=counted"});
    EXPECT_EQ(at(vx::log::LEVEL_TRACE), std::vector<std::string>{"t=counted"});
}

}  // namespace
