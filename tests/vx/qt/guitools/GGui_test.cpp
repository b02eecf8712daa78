/*
 * Tests the GGui free functions: resource prefix and paths, id and icon properties on widgets,
 * palette and style-sheet helpers, clipboard and screen queries, full-screen toggling, signal
 * helpers, dropped files, flash and GPadding. The fixture is a LoggedTest, so many checks read
 * logged lines by level through at and log.
 */
#include "vx/qt/guitools/GGui.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/qt/components/GLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryFile>
#include <QtTest/QTest>

#include <string>
#include <vector>

namespace gui = vx::qt;

namespace {

class GGuiTest : public vx::test::LoggedTest {
protected:
    // The resource prefix persists between tests; clearing it here keeps the next test starting
    // without one.
    void TearDown() override { gui::set_res_prefix(QString()); }
};

}  // namespace

TEST_F(GGuiTest, ResourcePathsBelowThePrefix) {
    // With no prefix set, "^a" still becomes "/a"; with a prefix, "^" is replaced by prefix plus
    // "/".
    EXPECT_EQ(gui::get_res_path("^a"), "/a") << "the prefix is not tested";
    EXPECT_FALSE(gui::has_res_prefix());
    EXPECT_FALSE(gui::match_end_of_prefix("shared-res"));

    gui::set_res_prefix(":/zr/shared-res");
    EXPECT_TRUE(gui::has_res_prefix());
    EXPECT_EQ(gui::get_res_prefix(), ":/zr/shared-res");
    EXPECT_EQ(gui::get_res_path("^icons/a.svg"), ":/zr/shared-res/icons/a.svg");
    EXPECT_TRUE(at(vx::log::LEVEL_WARN).empty());
    // A path without "^" comes back unchanged but logs a warning.
    EXPECT_EQ(gui::get_res_path(":/x.svg"), ":/x.svg");
    EXPECT_EQ(at(vx::log::LEVEL_WARN), std::vector<std::string>{"get_res_path <<<:/x.svg>>>"});

    // Matching is case-sensitive, and an empty text never matches.
    EXPECT_TRUE(gui::match_end_of_prefix("shared-res"));
    EXPECT_FALSE(gui::match_end_of_prefix("Shared-res"));
    EXPECT_FALSE(gui::match_end_of_prefix(""));
}

TEST_F(GGuiTest, ResourceExistenceIsLoggedOnlyWhenMissing) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // Only the missing file is logged.
    EXPECT_TRUE(gui::does_res_exist(file.fileName()));
    EXPECT_FALSE(gui::does_res_exist("/no/such/file.svg"));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"resource does not exist: /no/such/file.svg"});
}

TEST_F(GGuiTest, IdAndIconProperties) {
    QLabel label;
    EXPECT_FALSE(gui::has_id(&label));
    EXPECT_FALSE(gui::is_id(&label, ""));
    // An empty id still sets the property, so has_id turns true while is_id with the empty text
    // stays false.
    gui::set_id(&label, "");
    EXPECT_TRUE(gui::has_id(&label));
    EXPECT_FALSE(gui::is_id(&label, "")) << "an empty id never matches";
    gui::set_id(&label, "btStart");
    EXPECT_TRUE(gui::is_id(&label, "btStart"));
    EXPECT_FALSE(gui::is_id(&label, "btstart"));
    EXPECT_EQ(gui::get_id(&label), "btStart");

    EXPECT_FALSE(gui::has_icon_res(&label));
    // has_icon_res checks only that the "sIcon" property exists, even with an empty value.
    label.setProperty("sIcon", QString());
    EXPECT_TRUE(gui::has_icon_res(&label));
    EXPECT_FALSE(gui::has_property(&label, nullptr));

    // Every id helper accepts nullptr: setting does nothing, get_id is empty and the tests are
    // false.
    gui::set_id(nullptr, "x");
    EXPECT_EQ(gui::get_id(nullptr), QString());
    EXPECT_FALSE(gui::is_id(nullptr, "x"));
    EXPECT_FALSE(gui::has_id(nullptr));
    EXPECT_EQ(gui::get_qtype_name(nullptr), "nullptr");
    EXPECT_EQ(gui::get_qtype_name(&label), "QLabel");
}

TEST_F(GGuiTest, ColoursOfBackgroundAndText) {
    QLabel label;
    // set_background sets Base, Window and Button in all three groups and turns on auto-fill;
    // set_text_color changes text roles without auto-fill.
    gui::set_background(&label, Qt::blue);
    EXPECT_TRUE(label.autoFillBackground());
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(label.palette().color(group, QPalette::Base), QColor(Qt::blue));
        EXPECT_EQ(label.palette().color(group, QPalette::Window), QColor(Qt::blue));
        EXPECT_EQ(label.palette().color(group, QPalette::Button), QColor(Qt::blue));
    }
    QLabel text;
    gui::set_text_color(&text, Qt::red);
    EXPECT_FALSE(text.autoFillBackground());
    EXPECT_EQ(text.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(text.palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
}

TEST_F(GGuiTest, ClipboardScreenAndPixels) {
    gui::copy_to_clipboard(QString::fromUtf8("grüß"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("grüß"));
    EXPECT_GT(gui::get_max_screen_width(), 0);
    EXPECT_GT(gui::get_max_screen_height(), 0);
    // dp_to_px truncates: at ratio 1.5, 10 becomes 15; at 1.25, 12.
    EXPECT_EQ(gui::dp_to_px(10), static_cast<int>(10 * qApp->devicePixelRatio()));
    EXPECT_TRUE(gui::is_pc_desktop());
    EXPECT_FALSE(gui::is_mobile_device());
    EXPECT_TRUE(gui::get_theme().isEmpty());
}

TEST_F(GGuiTest, FullScreenTogglesOnlyWindows) {
    // A null widget and a non-window child each log an error and change nothing.
    gui::toggle_full_screen(nullptr, false);
    QWidget window;
    auto* child = new QLabel(&window);
    gui::toggle_full_screen(child, false);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), (std::vector<std::string>{"::toggle_full_screen, w == nullptr",
                                                                  "::toggle_full_screen, w is NOT a Window"}));
    EXPECT_FALSE(child->isFullScreen());

    window.show();
    // Each call flips the shown window between normal and full screen, logging the direction.
    gui::toggle_full_screen(&window, false);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(gui::is_fullscreen(&window));
    gui::toggle_full_screen(&window, false);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{"GGui::toggle_full_screen, normal => full",
                                                                  "GGui::toggle_full_screen, full => normal"}));
}

TEST_F(GGuiTest, StyleSheetsAndButtonWidth) {
    QLabel label;
    // The third argument does not appear; colour prints as #rrggbb and width without unit.
    gui::set_border(&label, QColor(255, 0, 16), 3, "unused");
    EXPECT_EQ(label.styleSheet(), "border-color:#ff0010; border-width:3; border-style:solid;");
    // Each "$" is filled in order by the following values.
    gui::set_xstyle(&label, "color: $; margin: $px;", QString("red"), 4);
    EXPECT_EQ(label.styleSheet(), "color: red; margin: 4px;");

    QPushButton button("Start");
    gui::set_margin_horz(&button, 12);
    // The maximum width becomes the margin plus the text's advance width.
    EXPECT_EQ(button.maximumWidth(), 12 + QFontMetrics(button.font()).horizontalAdvance("Start"));
}

TEST_F(GGuiTest, SignalHelpersCallTheirCallbacks) {
    QPushButton button;
    int clicks = 0;
    // Both helpers return the widget they were given.
    EXPECT_EQ(gui::event::clicked(&button, [&] { ++clicks; }), &button);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    QSlider slider;
    int value = -1;
    EXPECT_EQ(gui::event::val_changed(&slider, [&](int v) { value = v; }), &slider);
    slider.setValue(42);
    EXPECT_EQ(value, 42);
}

TEST_F(GGuiTest, DroppedFileIsReadAndCounted) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QByteArray(1234, 'x'));
    file.flush();
    std::string path = file.fileName().toStdString();
    // The count is logged with a dot as thousands separator (1234 as "1.234"), and a missing file
    // logs an opening error at debug level.
    on_file_dropped(path.data(), 1234);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"on_file_dropped, sPath:" + path + ", bytes:1234",
                                        "read 1.234 bytes from " + path}));
    log.clear();
    std::string missing = "/no/such/drop.txt";
    on_file_dropped(missing.data(), 0);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{"on_file_dropped, sPath:/no/such/drop.txt, bytes:0",
                                                                  "ERROR opening /no/such/drop.txt"}));
}

TEST(GGuiDeathTest, RequiredWidgetMissingIsFatalWithItsLine) {
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            gui::set_background(nullptr, Qt::red);
        },
        testing::ExitedWithCode(1), "nullptr:widget == NULL\nvx/qt/guitools/GGui\nLINE:291\n");
}

TEST_F(GGuiTest, FlashShowsTheColourAndPutsThePaletteBack) {
    QPushButton button;
    const QColor before = button.palette().color(QPalette::Button);
    // With 0, the colour is applied at once; the palette is put back later through the event loop,
    // while auto-fill stays on.
    vx::qt::flash(&button, Qt::red, 0);
    EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::Button), QColor(Qt::red));
    EXPECT_TRUE(button.autoFillBackground());
    ASSERT_TRUE(vx::test::wait_until([&] { return button.palette().color(QPalette::Button) == before; }));
    EXPECT_TRUE(button.autoFillBackground()) << "auto-fill stays on";

    QLineEdit edit;
    // Outside a main window, a line edit flashes darkened red whatever colour is asked.
    vx::qt::flash(&edit, Qt::green, 0);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::red).darker(200)) << "outside a main window";
}

TEST_F(GGuiTest, FlashOfAWidgetDestroyedMeanwhileRestoresNothing) {
    auto* button = new QPushButton();
    // The button is deleted before the restore would run; the test only requires the event loop to
    // keep working, so a later 20 ms call still arrives.
    vx::qt::flash(button, Qt::red, 1);
    delete button;
    bool later = false;
    vx::qt::invoke_later([&] { later = true; }, 20);
    EXPECT_TRUE(vx::test::wait_until([&] { return later; }));
}

TEST_F(GGuiTest, MainWindowLookupsWithoutAMainWindow) {
    QWidget window;
    auto* child = new QLabel(&window);
    // Without a GMainWindow ancestor, lookups give nullptr and theme 0, which counts as normal,
    // even for nullptr.
    EXPECT_EQ(vx::qt::get_main_window(nullptr), nullptr);
    EXPECT_EQ(vx::qt::get_main_window(child), nullptr);
    EXPECT_EQ(vx::qt::get_theme(child), 0u);
    EXPECT_TRUE(vx::qt::is_theme_normal(nullptr));
    EXPECT_FALSE(vx::qt::is_theme_dark(child));
    EXPECT_FALSE(vx::qt::is_theme_green(child));
}

TEST_F(GGuiTest, PaddingsOfWidgets) {
    EXPECT_EQ((gui::GPadding{1, 2, 3, 4}).to_string(), "1,2,3,4");
    EXPECT_EQ(gui::GPadding::from_QWidget(nullptr).to_string(), "0,0,0,0");

    QLabel label;
    label.resize(100, 40);
    label.setContentsMargins(1, 2, 3, 4);
    const gui::GPadding padding = gui::GPadding::from_QWidget(&label);
    // Margins left 1, top 2, right 3, bottom 4 print as "1,3,2,4", so GPadding holds left, right,
    // top, bottom.
    EXPECT_EQ(padding.to_string(), "1,3,2,4");

    vx::qt::GLabel styled("x");
    // The selector is the class name with "::" turned into "--".
    padding.set_padding(&styled);
    EXPECT_EQ(styled.styleSheet(),
              "vx--qt--GLabel { padding-left: 1px; padding-right: 3px; padding-top: 2px; padding-bottom: 4px; };");

    QPushButton button("Go");
    padding.set_padding(&button);
    // For a push button, the maximum width becomes the text width plus left and right padding.
    EXPECT_EQ(button.maximumWidth(), QFontMetrics(button.font()).horizontalAdvance("Go") + 1 + 3);
}
