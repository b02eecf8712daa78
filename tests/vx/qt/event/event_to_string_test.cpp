/*
 * Checks the texts the event helpers build. Each table row pairs a numeric QEvent type with its
 * expected name, covering named types, the user range and the gaps that fall back to
 * "Q-Other-Event". The object description tests show that the name, parent and thread parts appear
 * only when they apply.
 */
#include "vx/qt/event/Event_to_string.h"

#include <gtest/gtest.h>

#include <QThread>

namespace ev = vx::qt::event;

namespace {

// Formats a pointer as lowercase base-16 digits with no "0x" prefix, so 0x7ffd10 becomes "7ffd10",
// the form addresses take inside obj_to_string's output.
QString hex(const void* p) { return QString::number(reinterpret_cast<quintptr>(p), 16); }

}  // namespace

TEST(EventTypeNames, NamedUnnamedAndUserTypes) {
    struct Case {
        int type;
        const char* name;
    };
    // 1000 itself is "User", while 1001 up to 65535 give "Q-X-Event". Gaps inside the built-in
    // range (28, 150), values past 218 and negatives all give "Q-Other-Event".
    const Case cases[] = {
        {0, "None"},
        {2, "MouseButtonPress"},
        {121, "ApplicationActivate"},
        {122, "ApplicationDeactivate"},
        {198, "Gesture"},
        {218, "Pointer"},
        {1000, "User"},
        {1001, "Q-X-Event"},
        {65535, "Q-X-Event"},
        {28, "Q-Other-Event"},
        {150, "Q-Other-Event"},
        {219, "Q-Other-Event"},
        {220, "Q-Other-Event"},
        {999, "Q-Other-Event"},
        {-1, "Q-Other-Event"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ev::to_string(static_cast<QEvent::Type>(c.type)), QString::fromLatin1(c.name)) << c.type;
    }
}

TEST(EventTypeNames, EventPointer) {
    QEvent timer(QEvent::Timer);
    EXPECT_EQ(ev::to_string(&timer), "Timer");
    // A null event pointer gives this fixed text rather than a type name.
    EXPECT_EQ(ev::to_string(static_cast<QEvent*>(nullptr)), "QEvent==nullptr");
}

TEST(EventObjectText, PartsAppearOnlyWhenTheyApply) {
    EXPECT_EQ(ev::obj_to_string(nullptr), "QObject(nullptr)");

    QObject plain;
    EXPECT_EQ(ev::obj_to_string(&plain), "ptr=" + hex(&plain) + ", type=QObject");

    // A QThread parent makes the parent part show a type other than QObject, with its own address
    // after "@".
    QThread parent;
    QObject child(&parent);
    child.setObjectName("kid");
    EXPECT_EQ(ev::obj_to_string(&child),
              "ptr=" + hex(&child) + ", type=QObject, name=kid, parent=QThread@" + hex(&parent));
}

TEST(EventObjectText, OffTheGuiThreadTheObjectsThreadIsNamed) {
    QObject object;
    QString text;
    // The object belongs to the test's thread but is described from a worker thread, which adds a
    // "thread=" part holding the object's thread address.
    QThread* worker = QThread::create([&] { text = ev::obj_to_string(&object); });
    worker->start();
    // The 5000 ms bound makes a hung worker fail the test instead of blocking it; text is read
    // only after this wait.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_EQ(text, "ptr=" + hex(&object) + ", type=QObject, thread=" + hex(object.thread()));
}
