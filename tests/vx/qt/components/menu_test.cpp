/*
 * Tests for GMenu. gen_menu makes a menu owned by a parent window, which takes the window's font,
 * with a separator style sheet. Helpers then add submenus, actions, separators and title labels,
 * or pop the menu up at the cursor. Each test builds a shown 400×300 window with point size 17
 * through make_window and checks Qt properties of what the helpers return.
 */
#include "vx/qt/components/GMenu.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

#include <memory>

using vx::qt::GAction;
using vx::qt::GMenu;

namespace {

std::unique_ptr<QWidget> make_window() {
    auto window = std::make_unique<QWidget>();
    QFont font = window->font();
    // Point size 17 differs from the default, so a menu reporting 17 can only have taken it from
    // the window.
    font.setPointSize(17);
    window->setFont(font);
    window->setGeometry(100, 100, 400, 300);
    window->show();
    return window;
}

TEST(Menu, GenMenuBelongsToItsParentWithItsFontAndTheSeparatorStyle) {
    const auto window = make_window();
    GMenu* menu = GMenu::gen_menu(window.get(), 150);
    EXPECT_EQ(menu->parent(), window.get());
    EXPECT_EQ(menu->font().pointSize(), 17);
    EXPECT_TRUE(menu->styleSheet().startsWith("QMenu::separator"));
    for (const char* declaration : {"height: 1px;", "background: #707070;", "margin: 6px 10px;"}) {
        EXPECT_TRUE(menu->styleSheet().contains(declaration)) << declaration;
    }
    // Off Android the width stays free.
    EXPECT_EQ(menu->minimumWidth(), 0);
    EXPECT_EQ(menu->maximumWidth(), QWIDGETSIZE_MAX);

    GMenu* sub = menu->gen_sub_menu("Theme", 150);
    EXPECT_EQ(sub->title(), "Theme");
    EXPECT_EQ(sub->parent(), menu);
    EXPECT_EQ(sub->font().pointSize(), 17);
    // The submenu's action is the menu's first entry.
    EXPECT_EQ(menu->actions().value(0), sub->menuAction());
    EXPECT_EQ(sub->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST(Menu, GenActionStates) {
    struct Case {
        bool checkable, checked, enabled;
    };
    const Case cases[] = {
        {false, true, true},    // checked counts only for a checkable entry
        {true, false, false},
        {true, true, true},
        {false, false, false},
    };
    const auto window = make_window();
    GMenu* menu = GMenu::gen_menu(window.get(), 150);
    for (const Case& c : cases) {
        GAction* action = menu->gen_action("Entry", c.checkable, c.checked, c.enabled, 200);
        EXPECT_EQ(action->text(), "Entry");
        EXPECT_EQ(action->isCheckable(), c.checkable);
        // isChecked is true only when the entry is both checkable and checked.
        EXPECT_EQ(action->isChecked(), c.checkable && c.checked);
        EXPECT_EQ(action->isEnabled(), c.enabled);
        // Each new action is appended as the last entry of the menu.
        EXPECT_EQ(menu->actions().last(), action);
    }
}

TEST(Menu, ActionsBelongToTheMenusParentAndOutliveTheMenu) {
    const auto window = make_window();
    GMenu* menu = GMenu::gen_menu(window.get(), 0);
    QPointer<GAction> action = menu->gen_action("Sound", true, true, true, 200);
    GMenu* sub = menu->gen_sub_menu("More", 0);
    GAction* inner = sub->gen_action("Inner", false, false, true, 200);
    // A menu's actions are parented to the menu's parent, so the window owns "Sound", while the
    // submenu's action belongs to the menu.
    EXPECT_EQ(action->parent(), window.get());
    EXPECT_EQ(inner->parent(), menu);

    // The window still owns the action, so it survives the menu's deletion and stays checked.
    delete menu;
    ASSERT_FALSE(action.isNull());
    EXPECT_TRUE(action->isChecked());

    GMenu* orphan = GMenu::gen_menu(nullptr, 0);
    GAction* loose = orphan->gen_action("Loose", false, false, true, 200);
    // With no parent, the action has no owner and must be deleted by hand, before its menu here.
    EXPECT_EQ(loose->parent(), nullptr);
    delete loose;
    delete orphan;
}

TEST(Menu, SeparatorAndTitleLabel) {
    const auto window = make_window();
    GMenu* menu = GMenu::gen_menu(window.get(), 150);
    QAction* separator = menu->gen_separator();
    EXPECT_TRUE(separator->isSeparator());
    menu->gen_label("Logging");

    auto* entry = qobject_cast<QWidgetAction*>(menu->actions().last());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->parent(), menu);
    auto* label = qobject_cast<QLabel*>(entry->defaultWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Logging");
    EXPECT_EQ(label->styleSheet(), "QLabel{    color: yellow;    background: #303030;    padding: 6px 12px;}");
    // The label ignores mouse events, so clicks on the title pass through it.
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(Menu, ShowAtMousePosPopsUpAtTheCursorMovedByDy) {
    const auto window = make_window();
    struct Case {
        int dy;
        QPoint expected;
    };
    // The popup's top-left lands at the cursor, moved by dy vertically only; for example, 250 +
    // (-150) = 100.
    const Case cases[] = {{0, {300, 250}}, {-150, {300, 100}}, {20, {300, 270}}};
    for (const Case& c : cases) {
        QCursor::setPos(300, 250);
        // Asserting here means a platform that cannot move the cursor fails at this line rather
        // than at the position check.
        ASSERT_EQ(QCursor::pos(), QPoint(300, 250));
        GMenu* menu = GMenu::gen_menu(window.get(), 150);
        menu->gen_action("Entry", false, false, true, 200);
        menu->show_at_mouse_pos(c.dy);
        EXPECT_TRUE(menu->isVisible()) << c.dy;
        EXPECT_EQ(menu->pos(), c.expected) << c.dy;
        menu->close();
    }

    GMenu* orphan = GMenu::gen_menu(nullptr, 150);
    orphan->gen_action("Entry", false, false, true, 200);
    orphan->show_at_mouse_pos(0);
    // A menu without a parent is not shown.
    EXPECT_FALSE(orphan->isVisible());
    delete orphan;
}

}  // namespace
