// The game window's chat list under a flood of chat frames handed to
// on_object: bounded, newest lines kept in order, the last one in view; under
// one very long line: kept cut, shown cut on one line, logged as a summary;
// and its rows, which nobody edits; and lines typed into the input, as the
// other member of the test chat server gets them.

#include "server_fixture.h"
#include "window_fixture.h"

#include "kestrun/v5/NameBounds.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLineEdit.h"
#include "vx/qt/components/GListView.h"
#include "vx/qt/guitools/ShownLine.h"

#include "support/ChatPeer.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using kestrun::v5::Window;
using kestrun::v5::test::ServerWindowTest;
using kestrun::v5::test::WindowTest;
using vx::test::wait_until;

TEST_F(WindowTest, ChatFloodKeepsTheNewestLinesInOrderWithTheLastInView) {
    window->panControl->setVisible(true);
    vx::qt::GListView& list = *window->listChat;
    constexpr int overflow = 300;
    const int frames = Window::chatRowsMax + overflow;
    int mostRows = 0;
    for (int i = 0; i < frames; ++i) {
        QJsonObject frame = chat("text", "g1:bob");
        frame["text"] = QString("line %1").arg(i);
        window->on_object(frame);
        mostRows = std::max(mostRows, list.model()->rowCount());
    }
    EXPECT_EQ(mostRows, Window::chatRowsMax);
    ASSERT_EQ(list.model()->rowCount(), Window::chatRowsMax);
    int outOfOrder = 0;
    for (int row = 0; row < Window::chatRowsMax; ++row) {
        outOfOrder += list.string_at(row) == QString("g1:bob:line %1").arg(overflow + row) ? 0 : 1;
    }
    EXPECT_EQ(outOfOrder, 0);

    QCoreApplication::processEvents();
    const QRect last = list.visualRect(list.model()->index(Window::chatRowsMax - 1, 0));
    EXPECT_TRUE(list.viewport()->rect().contains(last));
}

TEST_F(WindowTest, ALongChatLineIsKeptCutShownOnOneLineAndLoggedAsASummary) {
    window->panControl->setVisible(true);
    vx::qt::GListView& list = *window->listChat;
    QString text;
    while (text.size() < 2000000) {
        text += QStringLiteral("lorem ipsum\ndolor ");
    }
    QJsonObject frame = chat("text", "g1:bob");
    frame["text"] = text;
    window->on_object(frame);

    ASSERT_EQ(list.model()->rowCount(), 1);
    const QModelIndex row = list.model()->index(0, 0);
    const QString kept = list.string_at(0);
    EXPECT_EQ(kept.size(), Window::chatRowKeptMax);
    EXPECT_TRUE(kept.startsWith("g1:bob:lorem ipsum\ndolor lorem"));
    EXPECT_EQ(kept.chopped(1), ("g1:bob:" + text).left(Window::chatRowKeptMax - 1));
    EXPECT_TRUE(kept.endsWith(u'\u2026'));
    // What the row shows is what its delegate makes of its text.
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(list.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QString shown = delegate->displayText(row.data(), QLocale());
    EXPECT_LE(shown.size(), Window::chatRowShownMax);
    EXPECT_TRUE(shown.startsWith("g1:bob:lorem ipsum\u21B5dolor lorem")) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(u'\u2026'));
    // A row as wide as the list, which ends it at its edge, and as high as
    // every other row.
    list.gen_item(QStringLiteral("short"));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.visualRect(row).width(), list.viewport()->width());
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.visualRect(row).height(), list.visualRect(list.model()->index(1, 0)).height());
    EXPECT_TRUE(list.uniformItemSizes());

    // The log line holds the frame's first characters on one line, and its size.
    const std::vector<std::string> logged = log.texts_starting("Window::on_object, xmsg, '");
    ASSERT_EQ(logged.size(), 1u);
    const QString line = QString::fromStdString(logged[0]);
    const QString frameText = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    EXPECT_EQ(line, QString("Window::on_object, xmsg, '%1', %2 characters")
                        .arg(vx::qt::shown_line(frameText, Window::receivedShownMax))
                        .arg(frameText.size()));
    EXPECT_LT(line.size(), Window::receivedShownMax + 100);
}

TEST_F(WindowTest, ChatRowsKeepAtMostWhatThePlayerCanTypeAndAreNotEditable) {
    vx::qt::GListView& list = *window->listChat;
    const int max = Window::chatRowKeptMax;
    EXPECT_EQ(window->editChat->maxLength(), max);
    const QString smile = QStringLiteral("\U0001F600");
    const QString from = "g1:bob";
    const int room = max - static_cast<int>(from.size()) - 1;
    const struct {
        const char* what;
        QString from;
        QString text;
        QString kept;
    } cases[] = {
        {"short", from, "hi\nthere", "g1:bob:hi\nthere"},
        {"exactly the bound", from, QString(room, u'x'), from + ':' + QString(room, u'x')},
        {"one more", from, QString(room + 1, u'x'), from + ':' + QString(room - 1, u'x') + u'\u2026'},
        {"a pair across the bound", from, QString(room - 2, u'x') + smile + "y",
         from + ':' + QString(room - 2, u'x') + u'\u2026'},
        // A sender's name shows as any name does, cut to what a server allows.
        {"a sender's name over the bound", QString(max + 5, u'n'), "hi",
         QString(kestrun::v5::shownNameMax - 1, u'n') + u'\u2026' + ":hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject frame = chat("text", c.from);
        frame["text"] = c.text;
        window->on_object(frame);
        EXPECT_TRUE(list.string_at(list.model()->rowCount() - 1) == c.kept);
    }

    // Neither F2 nor a double-click opens an editor on a row.
    window->panControl->setVisible(true);
    QCoreApplication::processEvents();
    const QModelIndex row = list.model()->index(0, 0);
    list.setCurrentIndex(row);
    list.setFocus();
    const auto editors = [&] { return list.viewport()->findChildren<QLineEdit*>().size(); };
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_EQ(editors(), 0);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(row).center());
    EXPECT_EQ(editors(), 0);
    EXPECT_TRUE(list.string_at(0) == "g1:bob:hi\nthere");
}

TEST_F(ServerWindowTest, EachTypedChatLineGoesOutAloneAndStaysSelectedToGoAgain) {
    vx::test::ChatPeer bob;
    window->post_after_ini("g1:alice", "pw-alice", "localhost", true);
    ASSERT_TRUE(wait_until([&] { return window->playField->is_state_CONNECTED1(); }));
    ASSERT_TRUE(bob.login(server->url(), "g1:bob"));
    ASSERT_TRUE(wait_until([&] { return window->playField->is_state_2_players(); }));
    window->panControl->setVisible(true);
    vx::qt::GLineEdit& input = *window->editChat;
    ASSERT_TRUE(input.isEnabled());
    const auto bobs_lines = [&] {
        QStringList lines;
        for (const QJsonObject& obj : bob.objects) {
            if (obj.value("type").toString() == "CHAT" && obj.value("subType").toString() == "text") {
                lines << obj.value("text").toString();
            }
        }
        return lines;
    };
    const auto bob_got = [&] { return bobs_lines().join(" | ").toStdString(); };

    QTest::keyClicks(&input, "one");
    QTest::keyClick(&input, Qt::Key_Return);
    QTest::keyClicks(&input, "two");
    QTest::keyClick(&input, Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return bobs_lines().size() == 2; }));
    EXPECT_EQ(bob_got(), "one | two");
    EXPECT_EQ(input.selectedText().toStdString(), "two");
    EXPECT_EQ(window->focusWidget(), &input);

    // Return alone sends the line again, and so does ">>", which hands the
    // focus back to the input.
    QTest::keyClick(&input, Qt::Key_Return);
    QTest::mouseClick(window->buttonSend, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return bobs_lines().size() == 4; }));
    EXPECT_EQ(bob_got(), "one | two | two | two");
    EXPECT_EQ(input.selectedText().toStdString(), "two");
    EXPECT_EQ(window->focusWidget(), &input);
    vx::qt::GListView& list = *window->listChat;
    const int rows = list.model()->rowCount();
    ASSERT_GE(rows, 4);
    EXPECT_EQ(list.string_at(rows - 4).toStdString(), "me:one");
    EXPECT_EQ(list.string_at(rows - 1).toStdString(), "me:two");
}
