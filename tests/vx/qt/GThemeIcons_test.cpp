// Themes against the real resource bundle: themed button icons and the
// log font.

#include "vx/qt/GThemes.h"

#include "support/image_checks.h"
#include "support/LoggedTest.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/guitools/GGui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QImage>

namespace th = vx::qt::themes;

namespace {

// SetUp sets the resource prefix that "^" paths resolve against. TearDown goes back to theme 0 and
// clears the prefix, so later tests start without a theme.
class ThemeIconsTest : public vx::test::LoggedTest {
protected:
    void SetUp() override { vx::qt::set_res_prefix(":/zr/shared-res"); }
    void TearDown() override {
        th::apply_the_theme(0);
        vx::qt::set_res_prefix(QString());
    }
};

// A GButton keeps the path of its unthemed icon in the "sIcon" dynamic property.
QString icon_of(const QObject& button) { return button.property("sIcon").toString(); }


}  // namespace

TEST_F(ThemeIconsTest, IconsFollowEveryThemeChangeInACycle) {
    vx::qt::GButton button("^icons/wheel.svg");
    const QString plain = ":/zr/shared-res/icons/wheel.svg";
    ASSERT_EQ(icon_of(button), plain);
    const struct {
        unsigned int theme;
        const char* shown;
    } cycle[] = {
        {1, ":/zr/shared-res/icons/dark/wheel.svg"},
        {2, ":/zr/shared-res/icons/green/wheel.svg"},
        {0, ":/zr/shared-res/icons/wheel.svg"},
        {2, ":/zr/shared-res/icons/green/wheel.svg"},
        {1, ":/zr/shared-res/icons/dark/wheel.svg"},
    };
    for (const auto& step : cycle) {
        th::apply_the_theme(step.theme);
        // Icons are compared by their drawn pixels. Each theme change draws the variant from that
        // theme's folder, while sIcon keeps the plain path.
        EXPECT_EQ(vx::test::drawn_icon(button.icon()), vx::test::drawn_icon(QIcon(step.shown))) << step.theme;
        EXPECT_EQ(icon_of(button), plain) << "the plain path stays the icon's path";
    }
}

TEST_F(ThemeIconsTest, AMissingVariantKeepsTheIconAndSaysSo) {
    vx::qt::GButton button("^icons/wheel.svg");
    // sIcon now points at a file with no dark variant. The icon drawn before stays, and a debug
    // line names the themed path that was missing.
    button.setProperty("sIcon", ":/zr/shared-res/fonts/none.svg");
    th::apply_the_theme(1);
    EXPECT_EQ(vx::test::drawn_icon(button.icon()), vx::test::drawn_icon(QIcon(":/zr/shared-res/icons/wheel.svg")));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "resource does not exist: :/zr/shared-res/fonts/dark/none.svg"));
}

TEST_F(ThemeIconsTest, MonoFontComesFromTheBundle) {
    const QFont font = th::get_mono_font();
    EXPECT_EQ(font.family(), "Source Code Pro");
    // The font loaded from the bundle must be fixed pitch.
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
}
