/*
 * Checks that kept_text, given a limit of 8, returns a text of at most 8 UTF-16 units unchanged. A
 * longer text is cut to 7 units plus an ellipsis, keeping line breaks and stepping back one unit
 * rather than split a surrogate pair.
 */
#include "vx/qt/guitools/ShownLine.h"

#include <gtest/gtest.h>

namespace {

using vx::qt::kept_text;

TEST(KeptText, KeepsLineBreaksAndCutsALongerTextOnACharacterBoundary) {
    const QString smile = QStringLiteral("\U0001F600");  // two UTF-16 units
    struct Case {
        QString text;
        QString kept;
    };
    const Case cases[] = {
        {"", ""},
        {"a\nb", "a\nb"},
        {"12345678", "12345678"},
        {"123456789", "1234567\u2026"},
        {"a\nb\nc\nd\ne", "a\nb\nc\nd\u2026"},
        {"123456" + smile, "123456" + smile},
        {"12345" + smile + "xy", "12345" + smile + "\u2026"},
        // The first half of a pair alone would keep a broken character.
        {"123456" + smile + "x", "123456\u2026"},
        {QString(2000000, QLatin1Char('x')), "xxxxxxx\u2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kept_text(c.text, 8), c.kept) << c.text.left(20).toStdString();
    }
    // With a limit of 0 the ellipsis alone remains, so the result is one unit longer than the
    // limit.
    EXPECT_EQ(kept_text(QStringLiteral("abc"), 0), QStringLiteral("\u2026"));
}

}  // namespace
