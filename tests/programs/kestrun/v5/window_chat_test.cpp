// The game window's chat list under a flood of chat frames handed to
// on_object: bounded, newest lines kept in order, the last one in view; and
// under one very long line: shown cut on one line, kept whole in the log.

#include "window_fixture.h"

#include "vx/qt/GPanel.h"
#include "vx/qt/components/GListView.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <string>
#include <vector>

using kestrun::v5::Window;
using kestrun::v5::test::WindowTest;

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

TEST_F(WindowTest, ALongChatLineIsShownCutOnOneLineWhileTheLogKeepsIt) {
    // The recorder gets the log line; on the console it would be megabytes.
    struct QuietConsole {
        QuietConsole() { vx::log::consoleLogger.set_enabled(false); }
        ~QuietConsole() { vx::log::consoleLogger.set_enabled(true); }
    } quiet;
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
    EXPECT_EQ(list.string_at(0), "g1:bob:" + text);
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

    const std::vector<std::string> logged = log.texts_starting("Window::on_object, xmsg, 'CHAT/text");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("text:'" + text.toStdString() + "'"), std::string::npos);
}
