#pragma once
// A game window set up and shown as the entry point does it, on a settings
// store emptied before each test, with the log recorded at every level.

#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/Window.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tools/GSettings.h"

#include "support/LoggedTest.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QKeySequence>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kestrun::v5::test {

class WindowTest : public vx::test::LoggedTest {
protected:
    static void SetUpTestSuite() {
        vx::test::LoggedTest::SetUpTestSuite();
        // As at start-up: buttons look their icons up below the prefix.
        vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    }

    void SetUp() override {
        vx::qt::GSettings::instance().clear_config();
        window = make_window();
    }

    static std::unique_ptr<Window> make_window() {
        auto made = std::make_unique<Window>();
        made->set_theme_default(1);
        made->setup();
        made->show();
        return made;
    }

    static QJsonObject chat(const QString& subType, const QString& from, const QString& extraData = QString()) {
        return {{"type", "CHAT"}, {"subType", subType}, {"from", from}, {"to", "#"}, {"ident", 0},
                {"text", "hi"},   {"extraData", extraData}};
    }

    /// The server's welcome to the member `user` who has just logged in.
    static QJsonObject welcome(const QString& user, const QString& extraData) {
        QJsonObject obj = chat("welcome", "+", extraData);
        obj.insert("to", user);
        return obj;
    }

    /// A play message as the server passes it on.
    static QJsonObject play(const QString& from, const QJsonObject& payload) {
        return {{"type", "PLAY"}, {"subType", ""}, {"from", from}, {"to", "#"},
                {"ident", 0},     {"game", "brelk"}, {"payload", payload}};
    }

    /// The welcome of `user` into a group where `opponent` waits, and the
    /// opponent's side, which it tells as the pair forms: `user` then plays
    /// LEFT.
    void pair_with(const QString& user, const QString& opponent) {
        window->on_object(welcome(user, opponent + ", " + user));
        window->on_object(play(opponent, QJsonObject{{"cmd", "orientation"}, {"orient", "RIGHT"}}));
    }

    /// Clicks the button of `parent` that reads `text`.
    static void click(QWidget& parent, const QString& text) {
        for (auto* button : parent.findChildren<QAbstractButton*>()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }

    /// The hot key of `window` for `keys`, as its shortcut reads.
    static vx::qt::GAction* hot_key(Window& window, const char* keys) {
        for (auto* action : window.findChildren<vx::qt::GAction*>()) {
            if (action->shortcut() == QKeySequence(QString::fromLatin1(keys))) {
                return action;
            }
        }
        return nullptr;
    }

    PlayField& field() { return *window->playField; }

    std::unique_ptr<Window> window;
};

}  // namespace kestrun::v5::test
