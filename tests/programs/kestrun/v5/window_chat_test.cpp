// The game window's chat list under a flood of chat frames handed to
// on_object: bounded, newest lines kept in order, the last one in view.

#include "window_fixture.h"

#include "vx/qt/GPanel.h"
#include "vx/qt/components/GListView.h"

#include <QCoreApplication>

#include <algorithm>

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
