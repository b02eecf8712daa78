/*
 * Tests GButton and the free icon helpers around it. It checks how the constructor text chooses
 * between a caption and an icon, and how icon paths resolve against the global resource prefix. It
 * also checks how theme variants of an icon are shown. ButtonTest sets the prefix before each test
 * and clears it after, so names starting with ^ resolve under it; tests that clear it expect an
 * error log instead. Icons are compared by drawing them, since a freshly built QIcon is a
 * different object even for the same file.
 */
#include "vx/qt/components/GButton.h"

#include "support/LoggedTest.h"
#include "support/image_checks.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/guitools/GGui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

using vx::qt::GButton;

namespace {

// Every ^-prefixed icon name in these tests resolves under this prefix.
const QString kPrefix = QStringLiteral(":/zr/shared-res");

// Sets the resource prefix for one test and clears it afterwards.
class ButtonTest : public vx::test::LoggedTest {
protected:
    // The prefix is global state, so TearDown resets it to keep tests from seeing each other's
    // setting.
    void SetUp() override { vx::qt::set_res_prefix(kPrefix); }
    void TearDown() override { vx::qt::set_res_prefix(QString()); }
};

}  // namespace

TEST_F(ButtonTest, TheTextSelectsIconOrCaption) {
    struct Case {
        QString text;
        QString id;
        QString caption;
        // QVariant() means no id property at all; a caption alone also becomes the id.
        QVariant wantId;
        QString icon;
    };
    const QString copy = kPrefix + QStringLiteral("/icons/copy.svg");
    // Rows: a ^ name expands with the prefix, and a full resource path is kept as is. A word
    // becomes both caption and id, while an explicit id overrides the caption as id. A ^ name with
    // an id gets an icon and that id, and empty text gives neither.
    const Case cases[] = {
        {QStringLiteral("^icons/copy.svg"), QString(), QString(), QVariant(), copy},
        {copy, QString(), QString(), QVariant(), copy},
        {QStringLiteral("start"), QString(), QStringLiteral("start"), QStringLiteral("start"), QString()},
        {QStringLiteral("start"), QStringLiteral("btnStart"), QStringLiteral("start"), QStringLiteral("btnStart"),
         QString()},
        {QStringLiteral("^icons/copy.svg"), QStringLiteral("copy"), QString(), QStringLiteral("copy"), copy},
        {QString(), QString(), QString(), QVariant(), QString()},
    };
    for (const Case& c : cases) {
        // The second argument is the tooltip, left empty here, and the third is the id.
        const GButton button(c.text, QString(), c.id);
        const std::string label = c.text.toStdString() + " / " + c.id.toStdString();
        EXPECT_EQ(button.text(), c.caption) << label;
        EXPECT_EQ(button.property("id"), c.wantId) << label;
        EXPECT_EQ(button.get_icon_res(), c.icon) << label;
        EXPECT_EQ(button.icon().isNull(), c.icon.isEmpty()) << label;
        EXPECT_EQ(button.parent(), nullptr);
    }
    // None of these cases may log anything.
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(ButtonTest, AFilePathIsTakenWholeWithoutThePrefix) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dot.svg"));
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    // A minimal valid SVG, so the icon can load from disk.
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><circle cx='4' cy='4' r='3'/></svg>");
    svg.close();

    // A path not starting with ^ is used whole, not joined to the prefix.
    const GButton button(file);
    EXPECT_EQ(button.get_icon_res(), file);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_TRUE(button.text().isEmpty());
}

TEST_F(ButtonTest, AMissingIconLeavesABlankButtonWithAnEmptyIconPath) {
    // Missing files named three ways: by ^ name, by full resource path and by disk path.
    for (const char* text : {"^icons/none.svg", ":/zr/shared-res/icons/none.svg", "/no/such/file.png"}) {
        const GButton button(QString::fromLatin1(text));
        EXPECT_TRUE(button.icon().isNull()) << text;
        EXPECT_TRUE(button.text().isEmpty()) << text;
        // sIcon is set, but get_icon_res reports it empty; this differs from the no-prefix case
        // below, where it is never set.
        EXPECT_TRUE(button.property("sIcon").isValid()) << text;
        EXPECT_EQ(button.get_icon_res(), QString()) << text;
    }
}

TEST_F(ButtonTest, AnIconNameWithoutPrefixLogsAndLeavesTheButtonBlank) {
    vx::qt::set_res_prefix(QString());
    const GButton button(QStringLiteral("^icons/copy.svg"), QStringLiteral("copy it"));
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_TRUE(button.text().isEmpty());
    // No path could be formed, so sIcon is never set at all.
    EXPECT_FALSE(button.property("sIcon").isValid());
    // The tooltip is still applied when the icon fails.
    EXPECT_EQ(button.toolTip(), QStringLiteral("copy it"));
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GButton::GButton, res_prefix not set !"});
}

TEST(SetIcon, KeepsTheOldIconWhenTheNewOneCannotLoad) {
    QToolButton tool;
    // On success, set_icon stores the path in sIcon.
    vx::qt::set_icon<QAbstractButton>(&tool, QStringLiteral(":/zr/shared-res/icons/wheel.svg"));
    EXPECT_EQ(tool.property("sIcon").toString(), QStringLiteral(":/zr/shared-res/icons/wheel.svg"));
    const qint64 shown = tool.icon().cacheKey();

    vx::qt::set_icon<QAbstractButton>(&tool, QStringLiteral(":/zr/shared-res/icons/gone.svg"));
    // The same cache key shows the failed load left the shown icon in place, though sIcon is
    // emptied.
    EXPECT_EQ(tool.icon().cacheKey(), shown);
    EXPECT_EQ(tool.property("sIcon").toString(), QString());

    // A null target must be tolerated; reaching the end without a crash is the check.
    vx::qt::set_icon<QAbstractButton>(nullptr, QStringLiteral(":/zr/shared-res/icons/wheel.svg"));
}

TEST_F(ButtonTest, ThemeIconsCycleFromThePlainPath) {
    GButton button(QStringLiteral("^icons/wheel.svg"));
    const QString plain = kPrefix + QStringLiteral("/icons/wheel.svg");
    // Each step names a theme and the file expected on screen; normal returns to the plain file,
    // and green can follow normal directly.
    const std::pair<const char*, QString> cycle[] = {
        {"normal", plain},
        {"dark", kPrefix + QStringLiteral("/icons/dark/wheel.svg")},
        {"green", kPrefix + QStringLiteral("/icons/green/wheel.svg")},
        {"normal", plain},
        {"green", kPrefix + QStringLiteral("/icons/green/wheel.svg")},
    };
    for (const auto& [theme, shown] : cycle) {
        EXPECT_TRUE(vx::qt::show_theme_icon(&button, QString::fromLatin1(theme))) << theme;
        EXPECT_EQ(vx::test::drawn_icon(button.icon()), vx::test::drawn_icon(QIcon(shown))) << theme;
        // get_icon_res keeps reporting the plain path whatever variant is drawn.
        EXPECT_EQ(button.get_icon_res(), plain) << theme;
    }
    // Guards the test: if the plain and dark files drew alike, the drawn comparisons above would
    // prove nothing.
    EXPECT_NE(vx::test::drawn_icon(QIcon(plain)), vx::test::drawn_icon(QIcon(kPrefix + QStringLiteral("/icons/dark/wheel.svg"))));
}

TEST_F(ButtonTest, AMissingThemeVariantKeepsTheIcon) {
    QTemporaryDir dir;
    // The layout has icons/dot.svg but no dark subfolder, so no dark variant can be found.
    QDir(dir.path()).mkpath(QStringLiteral("a/b/icons"));
    const QString file = dir.filePath(QStringLiteral("a/b/icons/dot.svg"));
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><circle cx='4' cy='4' r='3'/></svg>");
    svg.close();

    GButton button(file);
    const qint64 shown = button.icon().cacheKey();
    // false reports that no variant was found; the icon and path stay as they were.
    EXPECT_FALSE(vx::qt::show_theme_icon(&button, QStringLiteral("dark")));
    EXPECT_EQ(button.icon().cacheKey(), shown);
    EXPECT_EQ(button.get_icon_res(), file);

    GButton caption(QStringLiteral("no icon"));
    // A caption-only button and a null pointer both return false.
    EXPECT_FALSE(vx::qt::show_theme_icon(&caption, QStringLiteral("dark")));
    EXPECT_FALSE(vx::qt::show_theme_icon(nullptr, QStringLiteral("dark")));
}

namespace {

class IconWindow : public vx::qt::GMainWindow {
public:
    // Builds the button inside the main panel, so get_main_window can reach this window from it.
    void ini() override {
        button = gen_main_panel(vx::qt::GLAYOUT::VBOX)->gen<GButton>("plain");
        button->setObjectName(QStringLiteral("iconButton"));
    }
    GButton* button = nullptr;
};

}  // namespace

TEST_F(ButtonTest, SetIconResShowsTheVariantForItsWindowsTheme) {
    IconWindow window;
    // Set before ini so the button is created under this theme; the check below expects the green
    // file.
    window.set_theme_default(2);
    window.ini();
    GButton* button = window.button;
    const QString plain = kPrefix + QStringLiteral("/icons/delete.svg");

    button->set_icon_res(QStringLiteral("^icons/delete.svg"));
    EXPECT_EQ(button->get_icon_res(), plain);
    EXPECT_EQ(vx::test::drawn_icon(button->icon()), vx::test::drawn_icon(QIcon(kPrefix + QStringLiteral("/icons/green/delete.svg"))));

    GButton alone(QStringLiteral("alone"));
    // Outside any main window the plain file is shown, and setting an icon keeps the caption.
    alone.set_icon_res(plain);
    EXPECT_EQ(alone.get_icon_res(), plain);
    EXPECT_EQ(vx::test::drawn_icon(alone.icon()), vx::test::drawn_icon(QIcon(plain)));
    EXPECT_EQ(alone.text(), QStringLiteral("alone"));

    // A plain word sets no icon: the icon there is only themed again.
    alone.set_icon_res(QStringLiteral("word"));
    EXPECT_EQ(alone.get_icon_res(), plain);

    // An empty path clears the recorded path but leaves the drawn icon in place.
    alone.set_icon_res(QString());
    EXPECT_EQ(alone.get_icon_res(), QString());
    EXPECT_FALSE(alone.icon().isNull());

    vx::qt::set_res_prefix(QString());
    // With the prefix cleared, a ^ name logs an error instead of setting an icon.
    alone.set_icon_res(QStringLiteral("^icons/copy.svg"));
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GButton::set_icon_res, prefix not set !"});
    EXPECT_EQ(vx::qt::get_main_window(button), &window);
    EXPECT_EQ(vx::qt::get_main_window(&alone), nullptr);
    EXPECT_EQ(vx::qt::get_main_window(nullptr), nullptr);
}

TEST(GButton, AClickOnACheckableButtonReportsPressToggleReleaseClick) {
    std::vector<std::string> seen;
    GButton button(QStringLiteral("sound"));
    button.setCheckable(true);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.listener_pressed += [&]() { seen.push_back("pressed"); };
    button.listener_released += [&]() { seen.push_back("released"); };
    button.listener_toggled += [&](const bool& on) { seen.push_back(on ? "toggled true" : "toggled false"); };
    button.listener_clicked += [&]() { seen.push_back("clicked"); };

    // Qt reports the toggle between press and release, and the click last.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed", "toggled true", "released", "clicked"}));
    // clicked listeners are bound with the button as context, toggled listeners with none.
    EXPECT_EQ(button.listener_clicked.context, &button);
    EXPECT_EQ(button.listener_toggled.context, nullptr);
}

TEST(GButton, SilentSetCheckedSkipsToggleCallbacksAndSwitchesThemOnAgain) {
    std::vector<bool> toggles;
    GButton button(QStringLiteral("x"));
    button.setCheckable(true);
    // += returns the key of the new listener, used to disable it on the next line.
    const std::string off = button.listener_toggled += [&](const bool& on) { toggles.push_back(on); };
    // Disabled before set_checked(true, false). The later set_checked(false, true) still reaches
    // it, so the second argument switches toggle callbacks on again.
    button.listener_toggled.items.at(off).enabled = false;

    button.set_checked(true, false);
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(toggles.empty());
    button.set_checked(false, true);
    EXPECT_EQ(toggles, std::vector<bool>{false});
}

TEST(GButton, AdaptSizeToFontFitsTheCaption) {
    GButton caption(QStringLiteral("connect"));
    EXPECT_EQ(caption.adapt_size_to_font(6), &caption);
    // The width is the text advance plus the margin on both sides: with 6, that is advance + 12.
    EXPECT_EQ(caption.maximumWidth(), QFontMetrics(caption.font()).horizontalAdvance(QStringLiteral("connect")) + 12);
    EXPECT_LE(caption.width(), caption.maximumWidth());

    GButton blank{QString()};
    const int before = blank.maximumWidth();
    blank.adapt_size_to_font(6);
    // Empty text leaves the maximum width untouched.
    EXPECT_EQ(blank.maximumWidth(), before);
}

TEST(GButton, TextSettersAndId) {
    GButton button(QStringLiteral("a"));
    button.set_text_toolTip(QStringLiteral("b"), QStringLiteral("tip"));
    EXPECT_EQ(button.text(), QStringLiteral("b"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("tip"));
    // The id stays the first caption, a; changing the text later does not alter it.
    EXPECT_EQ(button.property("id").toString(), QStringLiteral("a"));
    button.set_id(QStringLiteral("z"));
    EXPECT_EQ(button.property("id").toString(), QStringLiteral("z"));
    // set_string takes a plain C string and sets the caption.
    button.set_string("send");
    EXPECT_EQ(button.text(), QStringLiteral("send"));
}
