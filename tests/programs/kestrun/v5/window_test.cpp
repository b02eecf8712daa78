// The game window without a server: defaults, messages handed to on_object,
// state display, hot keys, options menu, texts and the connection dialog.

#include "window_fixture.h"

#include "kestrun/v5/DialogConnection.h"
#include "kestrun/v5/GameConfig.h"
#include "kestrun/v5/InfoTexts.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/components/GRadioButton.h"
#include "vx/qt/components/GMenu.h"
#include "vx/qt/dialogs/GMessageBox.h"

#include "support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>

#include <string>

using namespace kestrun::v5;
using kestrun::v5::test::WindowTest;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_INFO;
using vx::log::LEVEL_WARN;
using vx::test::wait_until;

namespace {

/// Texts of a menu's entries, labels included; sub-menus by title.
QStringList entries(const QMenu* menu) {
    // Each action gives one text: a widget action gives its label's text, a sub-menu gives its
    // title, and separators give nothing, so the list lines up with what a reader sees.
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // A label entry is a widget action whose text lives in its QLabel; the action's own text
        // would not show what the menu displays.
        if (auto* label = qobject_cast<QWidgetAction*>(action)) {
            texts << qobject_cast<QLabel*>(label->defaultWidget())->text();
        } else if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

// Returns the first entry that opens a sub-menu and whose text equals the title, or nullptr when
// there is none; callers ASSERT_NE on the result before they use it.
QMenu* sub_menu(const QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr && action->text() == title) {
            return action->menu();
        }
    }
    return nullptr;
}

}  // namespace

// With a fresh store every option takes its default; the field's timer ticks every 16 ms, which is
// 62.5 ticks a second.
TEST_F(WindowTest, FreshStoreGivesTheDefaults) {
    EXPECT_EQ(field().fontSize, 16u);
    EXPECT_TRUE(field().flagSound);
    EXPECT_FALSE(window->panControl->isVisibleTo(window.get()));
    EXPECT_EQ(window->typeUrl, 2);
    EXPECT_TRUE(window->flagSeeOfflineHintAgain);
    EXPECT_EQ(window->windowTitle(), "kestrun/v5");
    EXPECT_EQ(window->user, "PGROUP:Varnok");
    EXPECT_EQ(window->indicator->text(), "0");
    EXPECT_EQ(window->buttonStart->text(), "start");
    EXPECT_FALSE(window->editChat->isEnabled());
    EXPECT_FALSE(window->buttonSend->isEnabled());
    EXPECT_EQ(field().timer.interval(), 16);
}

TEST_F(WindowTest, ChatPanelEndsInALineOfQtsDarkGrey) {
    // The style-sheet colour name "darkgray" is a lighter grey than Qt's.
    const QString darkGray = QColor(Qt::darkGray).name();
    // Only direct children of the control panel are searched. The line sought is a label at most 1
    // pixel high whose style sheet names Qt's dark grey by its hex name.
    const auto labels = window->panControl->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
        return label->maximumHeight() == 1 && label->styleSheet().contains(darkGray);
    }));
}

TEST_F(WindowTest, StoredAttributesAreReadAndWrongTypesFallBack) {
    // The fixture's window has already read the store, so it is dropped first. The node is then
    // written under the window's key, and make_window builds a new window that reads it.
    window.reset();
    vx::store::GNode node;
    node.set(QStringLiteral("fontSize"), 12u);
    node.set(QStringLiteral("chatPanel"), true);
    // The sound flag is stored as a string, not a bool. The window keeps its default of on, as the
    // check below shows.
    node.set(QStringLiteral("sound"), QStringLiteral("off"));
    // With typeURL stored as 0, the window still ends with typeUrl 2, as a fresh store gives.
    node.set(QStringLiteral("typeURL"), 0u);
    vx::qt::GSettings::instance().set_window_node(node, QStringLiteral("DurIdud2_0"));
    window = make_window();
    EXPECT_EQ(field().fontSize, 12u);
    EXPECT_TRUE(window->panControl->isVisibleTo(window.get()));
    EXPECT_TRUE(field().flagSound);
    EXPECT_EQ(window->typeUrl, 2);
}

TEST_F(WindowTest, AStoredFontSizeTheMenuDoesNotOfferFallsBackTo16WithAWarning) {
    // None of these sizes is offered by the font menu, the largest unsigned value included. Each
    // one must come back as 16.
    for (const unsigned int stored : {0u, 9u, 15u, 21u, 4294967295u}) {
        SCOPED_TRACE(stored);
        window.reset();
        vx::store::GNode node;
        node.set(QStringLiteral("fontSize"), stored);
        vx::qt::GSettings::instance().set_window_node(node, QStringLiteral("DurIdud2_0"));
        // The log is cleared on each pass, so the count below sees only the warning of this
        // window's ini.
        log.clear();
        window = make_window();
        EXPECT_EQ(field().fontSize, 16u);
        // The expected warning is built from the stored number; for 21 it reads "Window::ini,
        // fontSize 21 is none of the menu's sizes, 16 taken".
        EXPECT_EQ(log.count(LEVEL_WARN,
                            "Window::ini, fontSize " + std::to_string(stored) + " is none of the menu's sizes, 16 taken"),
                  1);
    }
}

TEST_F(WindowTest, WelcomeAloneOrWithAnotherMemberSetsStateAndSides) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    // Alone on the server, the window counts one member and is not in CONNECTED2. The start button
    // stays disabled because there is no one to play against.
    window->on_object(welcome("g1:alice", "g1:alice"));
    EXPECT_EQ(window->indicator->text(), "1");
    EXPECT_FALSE(field().is_state_CONNECTED2());
    EXPECT_EQ(log.count(LEVEL_INFO, "USER: 'g1:alice'"), 1);
    EXPECT_FALSE(window->buttonStart->isEnabled());

    // Once paired, the window takes LEFT as its own side, and chat and start come alive. The names
    // over the sides drop the group prefix and add the points, so "g1:bob" shows as "bob:0".
    pair_with("g1:alice", "g1:bob");
    EXPECT_EQ(window->indicator->text(), "2");
    EXPECT_TRUE(field().is_state_2_players());
    EXPECT_EQ(window->opponent.name, "g1:bob");
    EXPECT_EQ(field().sideOwn, vx::math::ORIENT2D::LEFT);
    EXPECT_TRUE(window->buttonStart->isEnabled());
    EXPECT_TRUE(window->editChat->isEnabled());
    EXPECT_EQ(field().text_over(vx::math::ORIENT2D::LEFT), "alice:0");
    EXPECT_EQ(field().text_over(vx::math::ORIENT2D::RIGHT), "bob:0");
    EXPECT_EQ(window->listChat->model()->rowCount(), 2);
}

TEST_F(WindowTest, JoinTakesTheNewcomerAsOpponentAndShowsThePlayPage) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    window->on_object(welcome("g1:alice", "g1:alice"));
    // Pressing start while alone and connected shows the invitation page, which greets the user by
    // name without the group.
    window->on_start_stop();  // connected alone: the invitation page
    EXPECT_EQ(window->panStacked->current_stacked_widget(), window->panInvitation);
    EXPECT_TRUE(window->labelInvitation->text().startsWith("Hello 'alice'  !"));

    // A join from another member makes that member the opponent and switches the stack from the
    // invitation page to the play page.
    window->on_object(chat("join", "g1:bob"));
    EXPECT_TRUE(field().is_state_2_players());
    EXPECT_EQ(window->opponent.name, "g1:bob");
    EXPECT_EQ(window->panStacked->current_stacked_widget(), window->panPlay);
}

TEST_F(WindowTest, APressBeforeTheOpponentsSideIsHeldAndServedFromTheSideItGives) {
    using vx::math::ORIENT2D::LEFT;
    using vx::math::ORIENT2D::RIGHT;
    // The orientation message by which the opponent tells which side he plays, here LEFT.
    const QJsonObject bobLeft{{"cmd", "orientation"}, {"orient", "LEFT"}};
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    // Bob was there first: he keeps his side and tells it.
    window->on_object(welcome("g1:alice", "g1:bob, g1:alice"));
    ASSERT_TRUE(field().is_state_2_players());
    // The opponent has not yet told his side, so the press is held: no rally starts, and the sides
    // hint takes the message line.
    window->on_start_stop();
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_EQ(field().textMessage, texts::sides_hint());
    // A switch while the press is held still moves the own side, here to LEFT.
    window->on_switch_side();
    EXPECT_EQ(field().sideOwn, LEFT);

    // The opponent's LEFT wins over the local switch, so this side becomes RIGHT. The held press
    // then starts the rally, with this side as master serving from RIGHT, and the hint goes.
    window->on_object(play("g1:bob", bobLeft));
    EXPECT_EQ(field().sideOwn, RIGHT);
    EXPECT_EQ(field().text_over(RIGHT), "alice:0");
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_TRUE(field().is_master());
    EXPECT_EQ(field().sideServe, RIGHT);
    EXPECT_TRUE(field().textMessage.isEmpty());
    window->on_start_stop();
    ASSERT_FALSE(field().is_state_PLAY());

    // An earlier game tells its side as the pair forms, before any serve of
    // the match: a serve that comes first was sent before the match and
    // changes nothing; the press stays held until the side comes.
    window->on_object(chat("bye", "g1:bob"));
    window->on_object(welcome("g1:alice", "g1:bob, g1:alice"));
    window->on_start_stop();
    // This start arrives before any orientation of the new pair. It is dropped: no rally starts,
    // no start is counted, and the hint stays.
    window->on_object(play("g1:bob", QJsonObject{{"cmd", "start"}, {"orient", "LEFT"}, {"msTravel", 5000}}));
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_EQ(field().rallies.startsReceived, 0);
    EXPECT_EQ(field().textMessage, texts::sides_hint());
    // The orientation that follows releases the held press, exactly as in the first round.
    window->on_object(play("g1:bob", bobLeft));
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_TRUE(field().is_master());
    EXPECT_EQ(field().sideServe, RIGHT);
    EXPECT_TRUE(field().textMessage.isEmpty());
    window->on_start_stop();
    ASSERT_FALSE(field().is_state_PLAY());

    // A held press goes with the opponent who leaves before telling a side.
    window->on_object(chat("bye", "g1:bob"));
    window->on_object(welcome("g1:alice", "g1:bob, g1:alice"));
    window->on_start_stop();
    // The opponent leaves while the press is held. The hint goes, and the press goes with him.
    window->on_object(chat("bye", "g1:bob"));
    EXPECT_TRUE(field().textMessage.isEmpty());
    // When he joins again the pair forms anew, but no rally starts, which shows the dropped press
    // is not replayed.
    window->on_object(chat("join", "g1:bob"));
    EXPECT_TRUE(field().is_state_2_players());
    EXPECT_FALSE(field().is_state_PLAY());
}

TEST_F(WindowTest, OnlyTheOpenMatchsMessagesCount) {
    using vx::math::ORIENT2D::LEFT;
    using vx::math::ORIENT2D::RIGHT;
    // Builds a JSON object from key and value pairs in the order given; for a duplicate key the
    // later value wins, since QJsonObject::insert replaces.
    const auto payload = [](std::initializer_list<std::pair<QString, QJsonValue>> keys) {
        QJsonObject obj;
        for (const auto& [key, value] : keys) {
            obj.insert(key, value);
        }
        return obj;
    };
    // An opening is an orientation that carries the match token and names, under "opens", the
    // member it opens the match for.
    const auto opening = [&](const char* token) {
        return payload({{"cmd", "orientation"}, {"orient", "LEFT"}, {"match", token}, {"opens", "g1:alice"}});
    };
    const auto start = [&](const char* token) {
        return payload({{"cmd", "start"}, {"orient", "LEFT"}, {"msTravel", 5000}, {"servesSeen", 0}, {"match", token}});
    };
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    // Bob was there first and opens the match; until then nothing of his counts.
    window->on_object(welcome("g1:alice", "g1:bob, g1:alice"));
    // After a welcome in which the other member was present first, the match waits for his
    // opening.
    EXPECT_EQ(window->match.get(), MatchIdentity::State::Awaiting);
    // Messages of an earlier match, and a position with no match at all, change nothing while the
    // match is awaited: no rally, no start counted, the paddle stays at 0, and no serve is
    // allowed.
    window->on_object(play("g1:bob", start("old")));
    window->on_object(play("g1:bob", payload({{"cmd", "orientation"}, {"orient", "LEFT"}, {"match", "old"}})));
    window->on_object(play("g1:bob", payload({{"cmd", "setPos"}, {"pos", "-380,90"}, {"side", "LEFT"}})));
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_EQ(field().rallies.startsReceived, 0);
    EXPECT_EQ(field().paddleLeft.pos.y, 0.0f);
    EXPECT_FALSE(field().sides.may_serve());

    // Bob's opening fixes the token at m1 and his side at LEFT, which puts this side on RIGHT and
    // allows serving.
    window->on_object(play("g1:bob", opening("m1")));
    EXPECT_EQ(window->match.token(), "m1");
    EXPECT_EQ(field().sideOwn, RIGHT);
    EXPECT_TRUE(field().sides.may_serve());
    // Bob's key steps place his paddle; an earlier game's step moves it by its step.
    window->on_object(play("g1:bob", payload({{"cmd", "keyPressed"}, {"keySequence", "Up"}, {"pos", "-380,75"},
                                              {"side", "LEFT"}, {"match", "m1"}})));
    EXPECT_EQ(field().paddleLeft.pos.y, 75.0f);
    // A key step with no position or match moves the paddle by one step from where it is. From 75
    // it goes to 50, so one step is 25.
    window->on_object(play("g1:bob", payload({{"cmd", "keyPressed"}, {"keySequence", "Down"}})));
    EXPECT_EQ(field().paddleLeft.pos.y, 50.0f);
    // A step that names this player's paddle was sent before a switch arrived.
    window->on_object(play("g1:bob", payload({{"cmd", "keyPressed"}, {"keySequence", "Up"}, {"pos", "380,120"},
                                              {"side", "RIGHT"}, {"match", "m1"}})));
    EXPECT_EQ(field().paddleRight.pos.y, 0.0f);

    // A start tagged with another match is dropped; only the start for m1 opens a rally and counts
    // as received.
    window->on_object(play("g1:bob", start("old")));
    EXPECT_FALSE(field().is_state_PLAY());
    window->on_object(play("g1:bob", start("m1")));
    EXPECT_TRUE(field().is_state_PLAY());
    EXPECT_EQ(field().rallies.startsReceived, 1);
    // Points are set by hand so the test can see that the next opening clears them.
    window->opponent.countPoints = 2;

    // A later opening for this member (its opponent paired anew) replaces
    // the match: the rally and the points of the last one go.
    window->on_object(play("g1:bob", opening("m2")));
    EXPECT_EQ(window->match.token(), "m2");
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_EQ(field().rallies.startsReceived, 0);
    EXPECT_EQ(window->opponent.countPoints, 0u);
    // Once m2 is open, a start for m1 belongs to the match that was replaced and is ignored.
    window->on_object(play("g1:bob", start("m1")));
    EXPECT_FALSE(field().is_state_PLAY());

    // The match ends with the pair.
    window->on_object(chat("bye", "g1:bob"));
    EXPECT_EQ(window->match.get(), MatchIdentity::State::None);
    EXPECT_TRUE(window->match.token().isEmpty());
}

TEST_F(WindowTest, TheOutOfARallyThisSideStoppedCountsByTheSideItPlayedThen) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    pair_with("g1:alice", "g1:bob");
    ASSERT_EQ(field().sideOwn, vx::math::ORIENT2D::LEFT);
    // Bob's start while this side plays LEFT opens a rally at once.
    window->on_object(play("g1:bob", QJsonObject{{"cmd", "start"}, {"orient", "RIGHT"}, {"msTravel", 5000},
                                                 {"servesSeen", 0}}));
    ASSERT_TRUE(field().is_state_PLAY());
    // She stops his rally and switches; the out he found in it comes after.
    window->on_start_stop();
    window->on_switch_side();
    ASSERT_EQ(field().sideOwn, vx::math::ORIENT2D::RIGHT);
    // She plays RIGHT now, but the out Bob reports on RIGHT scores for her, since RIGHT was his
    // side in that rally.
    window->on_object(play("g1:bob", QJsonObject{{"cmd", "out_of_field"}, {"orient", "RIGHT"}, {"serve", 1}}));
    EXPECT_EQ(window->me.countPoints, 1u);
    EXPECT_EQ(window->opponent.countPoints, 0u);
}

TEST_F(WindowTest, ByeDuringARallyStopsItAndResetsTheStartButton) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    pair_with("g1:alice", "g1:bob");
    window->me.countPoints = 3;
    window->on_start_stop();
    ASSERT_TRUE(field().is_state_PLAY());
    EXPECT_EQ(window->buttonStart->text(), "stop");

    // A bye during a rally stops it and brings the window back to one member. The own points and
    // the opponent's name are cleared, and the button reads start again.
    window->on_object(chat("bye", "g1:bob"));
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_FALSE(field().is_state_CONNECTED2());
    EXPECT_EQ(window->buttonStart->text(), "start");
    EXPECT_EQ(window->indicator->text(), "1");
    EXPECT_EQ(window->me.countPoints, 0u);
    EXPECT_TRUE(window->opponent.name.isEmpty());
    EXPECT_EQ(log.count(LEVEL_INFO, "BYE"), 1);
}

TEST_F(WindowTest, OnlyTheOpponentsPlayMessagesApply) {
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    pair_with("g1:alice", "g1:bob");
    const QJsonObject travel{{"cmd", "travel"}, {"msTravel", 700}};
    // Messages from the window's own user, from a member who is not the opponent, and from an
    // empty sender are each refused with one warning, and the travel time stays as it was.
    for (const char* sender : {"g1:alice", "g1:eve", ""}) {
        window->on_object(play(sender, travel));
        EXPECT_NE(field().tm_travel(), 700) << sender;
    }
    EXPECT_EQ(at(LEVEL_WARN).size(), 3u);
    // Only the opponent's message sets the travel time, and it adds no warning.
    window->on_object(play("g1:bob", travel));
    EXPECT_EQ(field().tm_travel(), 700);
    EXPECT_EQ(at(LEVEL_WARN).size(), 3u);
}

TEST_F(WindowTest, UndecodableAndUnhandledObjectsOnlyLog) {
    // An unknown type cannot be decoded and logs "xmsg == nullptr". A known type with no handler
    // decodes but logs its type as unhandled. Neither touches the play state.
    window->on_object(QJsonObject{{"type", "NOPE"}});
    window->on_object(QJsonObject{{"type", "ADMIN"}, {"from", "+"}, {"to", "#"}});
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"Window::on_object, xmsg == nullptr",
                                                          "Window::on_object, xmsg, type:<<<ADMIN>>> ?"}));
    EXPECT_EQ(field().playState, 0u);
}

TEST_F(WindowTest, OfflineHintIsAskedOnceAndEitherAnswerStartsTheRally) {
    // The first offline press asks with a box and does not start yet. The flag is already cleared,
    // so no later press asks again.
    window->on_start_stop();
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_FALSE(window->flagSeeOfflineHintAgain);
    auto boxes = window->findChildren<vx::qt::GMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->windowTitle(), "Info offline mode");
    EXPECT_TRUE(boxes.front()->text().startsWith("Single Player Mode\n"));
    // Answering "No" still starts the rally. It begins only once the answer is handled, which is
    // why the test polls. The answer is also written to the window's node.
    boxes.front()->button(QMessageBox::No)->click();
    ASSERT_TRUE(wait_until([&] { return field().is_state_PLAY(); }));
    EXPECT_EQ(log.count(LEVEL_INFO, "OFFLINE INFO STOPP"), 1);
    EXPECT_FALSE(window->node.get<bool>("flagSeeOfflineHintAgain", true));
    EXPECT_EQ(window->buttonStart->text(), "stop");

    // The second press stops the rally and adds no second box.
    window->on_start_stop();
    EXPECT_FALSE(field().is_state_PLAY());
    EXPECT_EQ(window->findChildren<vx::qt::GMessageBox*>().size(), 1);
}

TEST_F(WindowTest, TravelTimeTextIsShownThenCleared) {
    // The new travel time shows as "speed:<ms>" in the message line until it is cleared, which the
    // test gives up to 5000 ms.
    window->set_travel_time(1200);
    EXPECT_EQ(field().tm_travel(), 1200);
    EXPECT_EQ(field().textMessage, "speed:1200");
    EXPECT_TRUE(wait_until([&] { return field().textMessage.isEmpty(); }, 5000));
}

TEST_F(WindowTest, HotKeysSetTravelTimesAndMovePaddlesOffline) {
    // Each Ctrl+digit shortcut sets one travel time, from 10000 ms for Ctrl+1 down to 100 ms for
    // Ctrl+0.
    const std::pair<const char*, int> keys[] = {
        {"Ctrl+1", 10000}, {"Ctrl+2", 5000}, {"Ctrl+3", 3000}, {"Ctrl+4", 2000}, {"Ctrl+5", 1600},
        {"Ctrl+6", 1000},  {"Ctrl+7", 700},  {"Ctrl+8", 500},  {"Ctrl+9", 200},  {"Ctrl+0", 100}};
    for (const auto& [key, ms] : keys) {
        auto* action = hot_key(*window, key);
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
        EXPECT_EQ(field().tm_travel(), ms) << key;
    }
    const float left = field().paddleLeft.pos.y;
    const float right = field().paddleRight.pos.y;
    // Offline, Up raises the left paddle and Ctrl+Down lowers the right one; the latter is logged
    // at debug level by its key text.
    hot_key(*window, "Up")->trigger();
    EXPECT_GT(field().paddleLeft.pos.y, left);
    hot_key(*window, "Ctrl+Down")->trigger();
    EXPECT_LT(field().paddleRight.pos.y, right);
    EXPECT_EQ(log.count(LEVEL_DEBUG, "Ctrl+Down"), 1);

    // Space acts as the start press, so offline it first brings up the hint box.
    hot_key(*window, "Space")->trigger();  // the offline hint first
    EXPECT_EQ(window->findChildren<vx::qt::GMessageBox*>().size(), 1);
}

TEST_F(WindowTest, OptionsMenuFollowsTheStateWhenItOpens) {
    // The menu is built anew each time it opens, so the last direct GMenu child is the one just
    // built.
    window->on_menu_options();
    QMenu* menu = window->findChildren<vx::qt::GMenu*>(Qt::FindDirectChildrenOnly).last();
    QStringList texts = entries(menu);
    // Offline, the menu starts with a label entry and offers no side switch. Log Options is
    // enabled exactly when the log panel is.
    EXPECT_EQ(texts.front(), "OFFLINE MODE");
    EXPECT_FALSE(texts.join(',').contains("Switch side"));
    QMenu* system = sub_menu(menu, "System");
    ASSERT_NE(system, nullptr);
    for (QAction* action : system->actions()) {
        if (action->text() == "Log Options") {
            EXPECT_EQ(action->isEnabled(), window->is_logPanel_enabled());
        }
    }
    menu->close();

    // A travel time no entry offers: nothing checked.
    window->user = "g1:alice";
    field().set_state_CONNECTED1(true);
    pair_with("g1:alice", "g1:bob");
    // A travel time of 1100 ms is one the travel sub-menu does not offer.
    window->on_object(play("g1:bob", QJsonObject{{"cmd", "travel"}, {"msTravel", 1100}}));
    window->on_menu_options();
    menu = window->findChildren<vx::qt::GMenu*>(Qt::FindDirectChildrenOnly).last();
    texts = entries(menu);
    // When paired, the first entry names the switch from the current side to the other. The travel
    // sub-menu has 16 entries, and none is checked, because 1100 matches none of them.
    EXPECT_EQ(texts.front(), "Switch side LEFT => RIGHT");
    EXPECT_FALSE(texts.contains("OFFLINE MODE"));
    QMenu* travel = sub_menu(menu, "Travel Time (speed)");
    ASSERT_NE(travel, nullptr);
    EXPECT_EQ(travel->actions().size(), 16);
    for (QAction* action : travel->actions()) {
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    }

    // Switching sides offline from the menu is refused during a rally only.
    window->on_switch_side();
    // Outside a rally the switch goes through: this side takes RIGHT and the opponent's name moves
    // over LEFT.
    EXPECT_EQ(field().sideOwn, vx::math::ORIENT2D::RIGHT);
    EXPECT_EQ(field().text_over(vx::math::ORIENT2D::LEFT), "bob:0");
    menu->close();
}

TEST_F(WindowTest, ConnectionDialogIsPrefilledAndOpensOnce) {
    window->post_after_ini("group1:Ulvar", "pw", "localhost", false);
    // A second call while the dialog is open warns once and builds no second dialog.
    window->on_dialog_connect();
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    EXPECT_EQ(window->findChildren<DialogConnection*>().size(), 1);
    EXPECT_EQ(log.count(LEVEL_WARN, "Window::on_dialog_connect, diaConn ?"), 1);
    DialogConnection& dialog = *window->diaConn;
    EXPECT_TRUE(dialog.isModal());
    // The dialog splits "group1:Ulvar" at the colon into user and group and shows the password as
    // dots.
    EXPECT_EQ(dialog.get_user(), "Ulvar");
    EXPECT_EQ(dialog.get_group(), "group1");
    EXPECT_EQ(dialog.get_password(), "pw");
    EXPECT_EQ(dialog.get_url_type(), TYPE_URL::LOCAL);
    EXPECT_EQ(dialog.get_full_group_user(), "group1:Ulvar");
    EXPECT_EQ(dialog.editPassword->echoMode(), QLineEdit::Password);

    for (auto* button : dialog.findChildren<vx::qt::GButton*>()) {
        if (button->text() == "Copy all") {
            button->click();
        }
    }
    // Copy all joins host, user, group and password with commas and adds a line asking to change
    // the username. The loop below checks that no log line carries that clipboard text.
    EXPECT_EQ(QApplication::clipboard()->text(), "localhost,Ulvar,group1,pw\nChange username!");
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find("pw\n"), std::string::npos) << "the password reached the log";
    }

    // Closing the dialog disconnects at once; the window drops its pointer to it only later, so
    // the test polls.
    dialog.close();
    EXPECT_EQ(log.count(LEVEL_DEBUG, "Window::disconnect"), 1);
    EXPECT_TRUE(wait_until([&] { return !window->diaConn; }));
}

TEST_F(WindowTest, OkRefusesShortPasswordsOnScreenAndUnknownServerTypes) {
    window->post_after_ini("g1:alice", "ab", "localhost", false);
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    DialogConnection* dialog = window->diaConn;
    vx::qt::GButton* ok = nullptr;
    for (auto* button : dialog->findChildren<vx::qt::GButton*>()) {
        // Keeps the last button whose text is OK.
        ok = button->text() == "OK" ? button : ok;
    }
    ASSERT_NE(ok, nullptr);
    // A plain click, with no mouse event, so it does not move the focus the way a mouse press
    // does.
    const auto press_ok = [&] { ok->click(); };

    // Pressed with the mouse, which gives OK the focus: a box over the
    // dialog says why, and the password field has the focus once it is answered.
    int refused = 0;
    for (const char* password : {"ab", ""}) {
        SCOPED_TRACE(std::string("password '") + password + "'");
        dialog->editPassword->setText(password);
        // Each refused press logs one more error and shows a box whose parent is the dialog. After
        // the box is accepted the dialog stays open, with the focus back on the password field.
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(log.count(LEVEL_ERROR, "password toooooo short"), ++refused);
        vx::qt::GMessageBox* box = nullptr;
        for (auto* shown : dialog->findChildren<vx::qt::GMessageBox*>()) {
            box = shown->isVisible() ? shown : box;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), "The password needs at least 3 characters.");
        EXPECT_EQ(box->parentWidget(), dialog);
        box->accept();
        EXPECT_TRUE(wait_until([&] { return dialog->findChildren<vx::qt::GMessageBox*>().isEmpty(); }));
        ASSERT_EQ(window->diaConn, dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), dialog->editPassword);
    }
    // No connection was tried for either short password.
    EXPECT_EQ(log.count(LEVEL_DEBUG, "after try open"), 0);

    // With no server type chosen, OK logs an error from try_connect instead of connecting.
    window->typeUrl = TYPE_URL::NO_TYPE;
    window->diaConn->editPassword->setText("abc");
    press_ok();
    EXPECT_EQ(log.count(LEVEL_ERROR, "Window::try_connect, typeUrl == TYPE_URL::NO_TYPE"), 1);

    // The console deliverable's dialog takes any password.
    window->typeUrl = TYPE_URL::LOCAL;
    // With the length check off, a one-character password connects to localhost, and no new
    // refusal or box appears.
    window->flagCheckPasswordLength = false;
    window->diaConn->editPassword->setText("a");
    press_ok();
    EXPECT_EQ(log.count(LEVEL_DEBUG, "Window::try_connect 'localhost'"), 1);
    EXPECT_EQ(log.count(LEVEL_DEBUG, "after try open"), 1);
    EXPECT_EQ(log.count(LEVEL_ERROR, "password toooooo short"), refused);
    EXPECT_TRUE(dialog->findChildren<vx::qt::GMessageBox*>().isEmpty());
}

TEST_F(WindowTest, UserTextWithoutGroupPrefillsBothFieldsWithIt) {
    // A user with no colon fills both the user and the group with the whole text and logs one
    // error from each getter. Any host but localhost is taken as the remote server.
    window->post_after_ini("alice", "", "elsewhere", false);
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    EXPECT_EQ(window->diaConn->get_user(), "alice");
    EXPECT_EQ(window->diaConn->get_group(), "alice");
    const auto errors = at(LEVEL_ERROR);
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Window::get_pure_user, group:user ???");
    EXPECT_EQ(errors[1], "Window::get_group, group:user ???");
    // "elsewhere" names the remote server, which the dialog offers chosen.
    EXPECT_EQ(window->diaConn->get_url_type(), TYPE_URL::REMOTE);
    EXPECT_EQ(window->diaConn->get_host(), "elsewhere");
}

// The "host" option chooses the server and, for the remote one, names it;
// the dialog offers that choice and that server.
TEST_F(WindowTest, TheHostOptionChoosesAndNamesTheServer) {
    struct Case {
        const char* option;
        QString host;
        int type;
        QString remote;
    };
    // The host is lowercased. An empty option takes the configured remote host; localhost in any
    // case gives LOCAL; any other name becomes REMOTE and is also shown as the remote choice.
    const Case cases[] = {
        {"", config::remote_host(), TYPE_URL::REMOTE, config::remote_host()},
        {"localhost", "localhost", TYPE_URL::LOCAL, config::remote_host()},
        // Host names know no case.
        {"LocalHost", "localhost", TYPE_URL::LOCAL, config::remote_host()},
        {"Game-Box.lan:9000", "game-box.lan:9000", TYPE_URL::REMOTE, "game-box.lan:9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Each case gets a fresh window, so one option cannot leak into the next case.
        window = make_window();
        window->post_after_ini("g1:alice", "", c.option, false);
        EXPECT_EQ(window->host, c.host);
        window->on_dialog_connect();
        ASSERT_TRUE(window->diaConn);
        EXPECT_EQ(window->diaConn->get_url_type(), c.type);
        EXPECT_EQ(window->diaConn->radioRemote->text(), c.remote);
    }
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

TEST_F(WindowTest, DestroyingTheWindowWithItsDialogOpenIsSafe) {
    window->on_dialog_connect();
    ASSERT_TRUE(window->diaConn);
    // The window is destroyed while its dialog is open; the dialog's destructor must run exactly
    // once.
    window.reset();
    EXPECT_EQ(log.count(LEVEL_DEBUG, "DialogConnection::~DialogConnection"), 1);
}

TEST_F(WindowTest, TouchDeltaOnlyTracesTheKeyItStandsFor) {
    // A vertical delta and a horizontal delta are each traced as a key code and move nothing.
    // rfind at position 0 is a starts-with test for the "l:<<<" prefix.
    window->on_touch_delta(QPointF(0.0, 3.0));
    window->on_touch_delta(QPointF(2.0, 0.0));
    const auto traces = at(vx::log::LEVEL_TRACE);
    const auto has = [&](const char* part) {
        return std::any_of(traces.begin(), traces.end(), [&](const std::string& line) {
            return line.rfind("l:<<<", 0) == 0 && line.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("16777234"));
    EXPECT_TRUE(has("16777236"));
    EXPECT_EQ(field().paddleLeft.pos.y, 0.0f);
}
