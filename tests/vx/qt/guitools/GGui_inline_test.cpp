/*
 * Tests header helpers: templates that set size policies, the StringSetter and ColorSetter mixins,
 * and invoke_later. Label combines QLabel with both mixins and points each mixin's widget at
 * itself. The death test runs in a child process and matches the fatal report written to standard
 * error.
 */
#include "vx/qt/inline/ColorSetter.h"
#include "vx/qt/inline/GGui_inline.h"
#include "vx/qt/inline/StringSetter.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <atomic>
#include <glm/vec2.hpp>

namespace {

class Label : public QLabel, public vx::qt::StringSetter<QLabel>, public vx::qt::ColorSetter {
public:
    // Both mixins act through their own widget pointer, so it must be set before set_string or
    // set_bg is called.
    Label() {
        vx::qt::StringSetter<QLabel>::widget = this;
        vx::qt::ColorSetter::widget = this;
    }
};

}  // namespace

TEST(GrowthPolicies, EachTemplateSetsItsPolicyAndHandsTheWidgetBack) {
    struct Case {
        QLabel* (*apply)(QLabel*);
        QSizePolicy::Policy horz;
        int horzStretch;
        QSizePolicy::Policy vert;
        int vertStretch;
    };
    // Each row gives the policy and stretch expected per direction; for example,
    // set_growable_vertical keeps horizontal Expanding but with stretch 0.
    const Case cases[] = {
        {&vx::qt::set_growable<QLabel>, QSizePolicy::Expanding, 1, QSizePolicy::MinimumExpanding, 1},
        {&vx::qt::set_growable_horizontal<QLabel>, QSizePolicy::Expanding, 1, QSizePolicy::Fixed, 0},
        {&vx::qt::set_growable_vertical<QLabel>, QSizePolicy::Expanding, 0, QSizePolicy::Minimum, 1},
    };
    for (const Case& c : cases) {
        QLabel label;
        EXPECT_EQ(c.apply(&label), &label);
        const QSizePolicy policy = label.sizePolicy();
        EXPECT_EQ(policy.horizontalPolicy(), c.horz);
        EXPECT_EQ(policy.horizontalStretch(), c.horzStretch);
        EXPECT_EQ(policy.verticalPolicy(), c.vert);
        EXPECT_EQ(policy.verticalStretch(), c.vertStretch);
        EXPECT_FALSE(policy.hasHeightForWidth());
        EXPECT_FALSE(policy.retainSizeWhenHidden());
    }
    QLabel panel;
    // set_layout_extra sets a minimum width of 20.
    vx::qt::set_layout_extra(&panel);
    EXPECT_EQ(panel.minimumWidth(), 20);
}

TEST(GrowthPoliciesDeathTest, NullWidgetIsFatal) {
    // report_on_stderr sends the fatal report to standard error, where the pattern matches its
    // message, file and line; the child must exit with code 1.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            vx::qt::set_growable(static_cast<QLabel*>(nullptr));
        },
        testing::ExitedWithCode(1), "nullptr:qwt == NULL\nvx/qt/inline/GGui_inline\nLINE:52\n");
}

TEST(StringSetter, TextsFromCTextsAndTemplates) {
    Label label;
    label.set_string(u8"grün");
    EXPECT_EQ(label.text(), QString::fromUtf8("grün"));
    label.set_string(nullptr);
    EXPECT_EQ(label.text(), QString());
    // One value for two "$" marks leaves the second as a literal.
    label.set_string("a=$ b=$", 7u);
    EXPECT_EQ(label.text(), "a=7 b=$") << "a '$' without value stays";
    // A QPoint prints as "x,y", and a glm::vec2 prints each component with two decimals.
    label.set_string("$ at $", QPoint(1, 2), glm::vec2(0.5f, 1.25f));
    EXPECT_EQ(label.text(), "1,2 at 0.50, 1.25");
    label.set_qstring_replace_format(QString::fromUtf8("ä$-$-$"), QString("x"), QString("y"), QString("z"));
    EXPECT_EQ(label.text(), QString::fromUtf8("äx-y-z"));
}

TEST(ColorSetter, FirstCallKeepsTheOriginalPalette) {
    Label label;
    const QPalette original = label.palette();
    // The second call must not overwrite saved_palette, so it still holds the palette from before
    // red. saved_auto_fill keeps the earlier false.
    label.set_bg(Qt::red);
    label.set_bg(Qt::blue);
    EXPECT_TRUE(label.autoFillBackground());
    EXPECT_EQ(label.palette().color(QPalette::Inactive, QPalette::Button), QColor(Qt::blue));
    ASSERT_TRUE(label.saved_palette.has_value());
    EXPECT_EQ(label.saved_palette->color(QPalette::Window), original.color(QPalette::Window));
    EXPECT_EQ(label.saved_auto_fill, false);
}

TEST(InvokeLater, AlwaysDefersToTheGuiThread) {
    std::vector<int> order;
    // Both calls return before either callback runs; the 0 ms one, queued second, runs first.
    vx::qt::invoke_later([&] { order.push_back(2); }, 20);
    vx::qt::invoke_later([&] { order.push_back(1); }, 0);
    EXPECT_TRUE(order.empty()) << "never inside the call";
    ASSERT_TRUE(vx::test::wait_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> returned{false};
    // Called from a worker, the callback still runs on the test's thread, and the worker's call
    // has returned by the time it runs.
    QThread* worker = QThread::create([&] {
        vx::qt::invoke_later([&] { ranOn = QThread::currentThread(); }, 5);
        returned = true;
    });
    worker->start();
    ASSERT_TRUE(vx::test::wait_until([&] { return ranOn.load() != nullptr; }));
    EXPECT_TRUE(returned);
    EXPECT_EQ(ranOn.load(), QThread::currentThread());
    worker->wait();
    delete worker;
}
