/*
 * Exercises the v1 window end to end: setup, a rally played by calling next_frame directly, and
 * painting into an image. It also covers the server choice, which one window stores in settings
 * and a second window reads back. Further tests cover offline sending, the handling of incoming
 * JSON objects, and the refresh and travel menus. Widgets are reached through the window's public
 * members, and results are checked on those widgets, the play field and the captured log.
 */
#include "kestrun/v1/Window.h"

#include "kestrun/v1/PlayField.h"
#include "support/LoggedTest.h"
#include "support/image_checks.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GMenu.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/tools/GSettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QAction>
#include <QJsonObject>
#include <QTest>

#include <memory>

using kestrun::v1::PlayField;
using kestrun::v1::Window;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;

namespace {

using V1Window = vx::test::LoggedTest;
using vx::test::has_colour;

// Runs up to 200 steps of 0.05 s and ends early once the rally leaves RALLY mode.
TEST_F(V1Window, SetsUpPlaysARallyDrawsAndCloses) {
    Window window;
    window.setup();
    EXPECT_EQ(window.windowTitle(), "kestrun/v1");
    // Settings node name; only its prefix is checked.
    EXPECT_TRUE(window.get_object_name().startsWith("DurIdud_")) << window.get_object_name().toStdString();
    ASSERT_NE(window.playField, nullptr);
    EXPECT_TRUE(window.panelControl->isHidden());
    window.show();

    PlayField& field = *window.playField;
    field.on_move_top1();
    for (int i = 0; i < 200 && field.moveMode == PlayField::RALLY; ++i) {
        field.next_frame(0.05f);
    }
    EXPECT_GE(field.paddleRight.hits, 1) << "the serve reaches the right paddle over the top wall";

    // Red fill first, so black and white pixels can only come from the render.
    QImage image(field.size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    field.render(&image);
    EXPECT_TRUE(has_colour(image, Qt::black)) << "the field";
    EXPECT_TRUE(has_colour(image, Qt::white)) << "paddles and ball";
    EXPECT_TRUE(window.close());
}

TEST_F(V1Window, ChoosingAServerStoresItAndEnablesConnect) {
    auto window = std::make_unique<Window>();
    window->setup();
    window->show();
    // A fresh settings node holds no server type, so connect stays disabled.
    EXPECT_EQ(window->typeURL, Window::NO_TYPE) << "nothing stored yet";
    EXPECT_FALSE(window->buttonConnect->isEnabled());
    EXPECT_FALSE(window->radioLocal->isChecked());
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "tmp:0"));
    // Choosing local stores 1 under typeURL in the window's settings node.
    QTest::mouseClick(window->radioLocal, Qt::LeftButton);
    EXPECT_EQ(window->typeURL, Window::LOCAL);
    EXPECT_TRUE(window->buttonConnect->isEnabled());
    EXPECT_EQ(window->node.get<int>("typeURL", 0), 1);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "toggled button:local, flagON:true"));
    const QString name = window->get_object_name();
    // The first window is destroyed before the second is built, so the second reads what the first
    // stored.
    window.reset();

    // The next window of the class takes the same node.
    Window again;
    again.setup();
    ASSERT_EQ(again.get_object_name(), name);
    EXPECT_EQ(again.typeURL, Window::LOCAL) << "read back from the settings";
    EXPECT_TRUE(again.radioLocal->isChecked());
    EXPECT_TRUE(again.buttonConnect->isEnabled());
}

// No socket is open, so sending fails with an error and the chat list stays empty.
TEST_F(V1Window, OfflineSendAndReceivedObjects) {
    Window window;
    window.setup();
    window.send_message("hello");
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Window::send_message, webSocket not valid !"));
    EXPECT_EQ(window.listChat->model()->rowCount(), 0);

    // Connecting with no type chosen is refused with an error.
    window.typeURL = Window::NO_TYPE;
    window.try_connect();
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Window::try_connect, typeUrl == TYPE_URL::NO_TYPE"));

    // An unknown type yields no message object, and an error is logged.
    window.on_object(QJsonObject{{"type", "nonsense"}});
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Window::on_object, xmsg == nullptr"));

    window.on_object(QJsonObject{{"type", "CHAT"}, {"from", "PGROUP:Ana"}, {"to", "#"}, {"text", "hi"}});
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "CHAT message"));
    ASSERT_EQ(window.listChat->model()->rowCount(), 1);
    // A chat row reads sender, colon, text.
    EXPECT_EQ(window.listChat->model()->index(0, 0).data().toString(), "PGROUP:Ana:hi");

    window.on_object(QJsonObject{{"type", "PLAY"}, {"from", "PGROUP:Ana"}, {"to", "#"}, {"game", "brelk"}});
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "PLAY message"));
    EXPECT_EQ(window.listChat->model()->rowCount(), 1) << "play messages are only logged";

    // The x delta is 0 here; a log line starting l:<<< must name Left.
    window.on_touch_delta(QPointF(0.0, 3.0));
    bool left = false;
    for (const std::string& line : at(LEVEL_DEBUG)) {
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        left = left || (line.rfind("l:<<<", 0) == 0 && line.find("Left") != std::string::npos);
    }
    EXPECT_TRUE(left) << "a delta of 0 counts as Left";
}

TEST_F(V1Window, MenusShowTheCurrentValueAndSetTheChosenOne) {
    Window window;
    window.setup();
    window.show();
    // Calls a menu-opening member through a member pointer and returns the last GMenu child of the
    // window, or null if there is none.
    const auto open_menu = [&window](void (Window::*open)()) {
        (window.*open)();
        const QList<vx::qt::GMenu*> menus = window.findChildren<vx::qt::GMenu*>();
        return menus.isEmpty() ? nullptr : menus.last();
    };
    // First action of the menu whose text is exactly this, or null.
    const auto entry = [](vx::qt::GMenu* menu, const QString& text) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    };

    vx::qt::GMenu* refresh = open_menu(&Window::on_delay_refresh_set);
    ASSERT_NE(refresh, nullptr);
    // Ten refresh choices, with the current interval 16 checked.
    EXPECT_EQ(refresh->actions().size(), 10);
    ASSERT_NE(entry(refresh, "16"), nullptr);
    EXPECT_TRUE(entry(refresh, "16")->isChecked());
    entry(refresh, "33")->trigger();
    // Triggering an entry sets the timer interval at once.
    EXPECT_EQ(window.playField->timer.interval(), 33);
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "Window::on_delay_set"));

    vx::qt::GMenu* travel = open_menu(&Window::on_time_devider_speed_set);
    ASSERT_NE(travel, nullptr);
    ASSERT_NE(entry(travel, "2000"), nullptr);
    EXPECT_TRUE(entry(travel, "2000")->isChecked());
    // The same for travel: 500 ms replaces the checked 2000.
    entry(travel, "500")->trigger();
    EXPECT_EQ(window.playField->tm_travel(), 500u);
    window.close();
}

}  // namespace
