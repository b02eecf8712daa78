/*
 * Exercises the list view's item helpers on its QStandardItemModel: creating, inserting and
 * removing rows, a row limit that trims the oldest rows, deferred scrolling, silent check-state
 * changes, selection readers, themes, forwarded mouse events, model ownership and a bounded
 * one-line display text. The fixture counts listener_items_changed calls, and fill resets that
 * count so each test sees only its own reports. Through LoggedTest, each test also compares the
 * exact error, debug and trace lines the view logs. The last group checks that a view given
 * another model type refuses every item operation and only logs.
 */
#include "vx/qt/components/GListView.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QStringListModel>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using vx::qt::GListView;
using vx::qt::itemNIX;

namespace {

// Reads the stored text of every row through string_at, which also logs any row it cannot read.
std::vector<std::string> texts_of(GListView& view) {
    std::vector<std::string> texts;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        texts.push_back(view.string_at(row).toStdString());
    }
    return texts;
}

}  // namespace

class GListViewTest : public vx::test::LoggedTest {
protected:
    void SetUp() override {
        view.listener_items_changed += [this]() { ++itemsChanged; };
    }

    // Resets the count after filling, so setup reports never show up in a test's expected numbers.
    void fill(std::vector<QString> texts) {
        view.gen_items(texts);
        itemsChanged = 0;
    }

    // Each row is added with Select, so earlier selections stay and the selection keeps the order
    // the rows were passed in.
    void select_rows(std::initializer_list<int> rows) {
        for (int row : rows) {
            view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
        }
    }

    // Declared before the view, whose listeners write into them.
    int itemsChanged = 0;
    std::vector<std::string> seen;
    GListView view;
};

TEST_F(GListViewTest, GenItemAppendsAndReportsOnce) {
    QStandardItem* item = view.gen_item(QStringLiteral("a"));
    ASSERT_NE(item, &itemNIX);
    EXPECT_EQ(item->row(), 0);
    EXPECT_EQ(itemsChanged, 1);
    EXPECT_EQ(view.string_at(0), QStringLiteral("a"));
    EXPECT_FALSE(item->isCheckable());
    EXPECT_FALSE(item->data(Qt::UserRole).isValid());

    QStandardItem* checked = view.gen_item(std::string("\xc3\xa4 checked"), true, true, QVariant(7));
    EXPECT_EQ(checked->text(), QStringLiteral("\u00e4 checked"));
    EXPECT_EQ(checked->checkState(), Qt::Checked);
    EXPECT_EQ(checked->data(Qt::UserRole), QVariant(7));
    EXPECT_EQ(view.gen_item(QStringLiteral("u"), true, false)->checkState(), Qt::Unchecked);
}

// A row past the end appends, so with two rows, row 5 lands at index 2. A negative row returns
// itemNIX, adds no row, sends no report and logs one error line.
TEST_F(GListViewTest, GenAtItemInsertsAppendsPastTheEndAndRefusesNegativeRows) {
    fill({QStringLiteral("a"), QStringLiteral("b")});
    view.gen_at_item(5, QStringLiteral("x"));
    view.gen_at_item(0, QStringLiteral("first"));
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"first", "a", "b", "x"}));
    EXPECT_EQ(itemsChanged, 2);

    EXPECT_EQ(view.gen_at_item(-1, QStringLiteral("no")), &itemNIX);
    EXPECT_EQ(view.model()->rowCount(), 4);
    EXPECT_EQ(itemsChanged, 2);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GListView::gen_at_item - row < 0: -1"});
}

// An empty batch adds nothing but still reports once, so one call always means one report.
TEST_F(GListViewTest, GenItemsReportsOnceAlsoForNone) {
    view.gen_items({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(itemsChanged, 1);
    view.gen_items({});
    EXPECT_EQ(itemsChanged, 2);
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"a", "b", "c"}));
}

// Without all, only the last exact match goes: in a,b,a, row 2 is removed and the first "a" keeps
// row 0. With all, every match goes. A missing text or a different case removes nothing and sends
// no report. clear sends no report either, so each case starts from zero after fill.
TEST_F(GListViewTest, RemoveTakesTheLastMatchOrAllAndReportsOnlyARemoval) {
    struct Case {
        const char* text;
        bool all;
        std::vector<std::string> left;
        int reports;
    };
    const Case cases[] = {
        {"a", false, {"a", "b"}, 1},
        {"a", true, {"b"}, 1},
        {"c", true, {"a", "b", "a"}, 0},
        {"A", false, {"a", "b", "a"}, 0},
    };
    for (const Case& c : cases) {
        view.clear();
        fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
        const QStandardItem* keep = dynamic_cast<QStandardItemModel*>(view.model())->item(0);
        view.remove(QString::fromLatin1(c.text), c.all);
        EXPECT_EQ(texts_of(view), c.left) << c.text << c.all;
        EXPECT_EQ(itemsChanged, c.reports) << c.text << c.all;
        if (!c.all && c.reports == 1) {
            EXPECT_EQ(keep->row(), 0) << "the first a stays";
        }
    }
}

// Rows 1 and 3 are removed from the bottom up, 3 before 1, so removing a row never shifts a row
// that is still to be removed. A second call with nothing selected sends no report.
TEST_F(GListViewTest, RemoveSelectionGoesBottomUpAndReportsOnce) {
    fill({QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
    view.set_multi_selection();
    select_rows({1, 3});
    std::vector<int> removedRows;
    QObject::connect(view.model(), &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int) { removedRows.push_back(first); });

    view.remove_selection();
    EXPECT_EQ(removedRows, (std::vector<int>{3, 1}));
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"r0", "r2"}));
    EXPECT_EQ(itemsChanged, 1);

    view.remove_selection();
    EXPECT_EQ(itemsChanged, 1);
}

TEST_F(GListViewTest, ClearEmptiesWithoutReport) {
    fill({QStringLiteral("a")});
    view.clear();
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(itemsChanged, 0);
}

// With a limit of 3, the batch a,b,c,d drops a, and each later addition drops the oldest row other
// than the new one. For example, inserting x at row 0 into c,d,e drops c, not x, and inserting y
// at row 1 into x,d,e drops x. Lowering the limit to 2 trims y at once and reports it. -1 is
// refused and logged, with the limit staying at 2, and 0 removes the limit.
TEST_F(GListViewTest, RowLimitDropsTheOldestRowsButNeverTheOneJustAdded) {
    view.set_row_limit(3);
    view.gen_items({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"b", "c", "d"}));
    QStandardItem* added = view.gen_item(QStringLiteral("e"));
    EXPECT_EQ(added->text(), QStringLiteral("e"));
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"c", "d", "e"}));
    // An insertion on top of a full list keeps the new row first.
    EXPECT_EQ(view.gen_at_item(0, QStringLiteral("x"))->row(), 0);
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"x", "d", "e"}));
    view.gen_at_item(1, QStringLiteral("y"));
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"y", "d", "e"}));
    EXPECT_EQ(itemsChanged, 4);

    view.set_row_limit(2);
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(itemsChanged, 5);
    view.set_row_limit(-1);
    EXPECT_EQ(view.row_limit(), 2);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GListView::set_row_limit - rows < 0: -1"});

    view.set_row_limit(0);
    view.gen_items({QStringLiteral("f"), QStringLiteral("g")});
    EXPECT_EQ(texts_of(view), (std::vector<std::string>{"d", "e", "f", "g"}));
    EXPECT_EQ(itemsChanged, 6);
}

// Fifty deferred requests leave the scroll bar at 0 until the event loop runs. Afterwards, the
// position equals an immediate bottom scroll, and the last loop pass (i = 49) asked for
// PositionAtBottom. In the second part the view is deleted while a deferred scroll is pending, and
// the event loop must then run without touching it.
TEST_F(GListViewTest, ScrollToEndLaterScrollsOnceWhenTheEventLoopTurns) {
    view.resize(120, 80);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 50; ++i) {
        view.gen_item(QString::number(i));
        view.scroll_to_end_later(i % 2 == 0 ? QAbstractItemView::PositionAtTop : QAbstractItemView::PositionAtBottom);
    }
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    QCoreApplication::processEvents();
    const int later = view.verticalScrollBar()->value();
    // The last call's hint counts.
    view.scroll_to_end(QAbstractItemView::PositionAtBottom);
    EXPECT_GT(later, 0);
    EXPECT_EQ(later, view.verticalScrollBar()->value());

    auto gone = std::make_unique<GListView>();
    gone->gen_item(QStringLiteral("a"));
    gone->scroll_to_end_later();
    gone.reset();
    QCoreApplication::processEvents();
}

// select_all and select_none set every check state without calling listener_item_changed. Each
// logs its own name and then "GListView::select" at debug. A real click 10 pixels into row 1,
// where the check box is, is reported once with that item.
TEST_F(GListViewTest, SelectAllChecksSilentlyWhileAUserClickOnACheckBoxIsReported) {
    view.gen_items({QStringLiteral("a"), QStringLiteral("b")}, true, false);
    std::vector<QStandardItem*> changed;
    view.listener_item_changed += [&](QStandardItem* const& item) { changed.push_back(item); };

    view.select_all(true);
    auto* items = dynamic_cast<QStandardItemModel*>(view.model());
    EXPECT_EQ(items->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(items->item(1)->checkState(), Qt::Checked);
    view.select_none();
    EXPECT_EQ(items->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{"GListView::select_all", "GListView::select",
                                                                   "GListView::select_none", "GListView::select"}));

    // The user ticks the box of row 1.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect row = view.visualRect(items->index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 10, row.center().y()));
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0], items->item(1));
    EXPECT_EQ(items->item(1)->checkState(), Qt::Checked);
}

// Inserting an empty row at 1 leaves no item there and moves "b" to row 2. string_at returns an
// empty string for rows outside the list in either direction and for a missing item, logging a
// different error line for each.
TEST_F(GListViewTest, StringAtLogsRowsItCannotRead) {
    fill({QStringLiteral("a"), QStringLiteral("b")});
    dynamic_cast<QStandardItemModel*>(view.model())->insertRow(1);
    EXPECT_EQ(view.string_at(7), QString());
    EXPECT_EQ(view.string_at(-1), QString());
    EXPECT_EQ(view.string_at(1), QString());
    EXPECT_EQ(view.string_at(2), QStringLiteral("b"));
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), (std::vector<std::string>{"GListView::string_at - index out of range: 7",
                                                                   "GListView::string_at - index out of range: -1",
                                                                   "GListView::string_at - item is null at index: 1"}));
}

// setCurrentIndex with NoUpdate makes row 2 current without selecting it. The readers return the
// selection in the order 2, 0, so "c" comes before "a". Here "c" is both the current row and the
// first selected one. Each select call reports a selection change, hence at least two reports.
TEST_F(GListViewTest, SelectionReadersFollowTheSelectionModel) {
    fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    int selectionReports = 0;
    view.listener_selection_changed += [&]() { ++selectionReports; };
    EXPECT_FALSE(view.has_selection_items());
    EXPECT_EQ(view.get_selected_item(), nullptr);

    view.set_extended_selection();
    view.selectionModel()->setCurrentIndex(view.model()->index(2, 0), QItemSelectionModel::NoUpdate);
    select_rows({2, 0});
    EXPECT_EQ(view.selection_items_count(), 2);
    EXPECT_TRUE(view.has_selection_items());
    EXPECT_EQ(view.get_string_selection(), (std::vector<QString>{QStringLiteral("c"), QStringLiteral("a")}));
    const std::vector<QStandardItem*> selected = view.get_selected_items();
    ASSERT_EQ(selected.size(), 2U);
    EXPECT_EQ(selected[0]->text(), QStringLiteral("c"));
    EXPECT_EQ(view.get_selected_item()->text(), QStringLiteral("c"));
    EXPECT_GE(selectionReports, 2);
}

// set_single_selection also resets the behaviour to SelectItems, overriding the SelectRows set
// just before.
TEST_F(GListViewTest, SelectionModesSelectItems) {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.set_single_selection();
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectItems);
    view.set_multi_selection();
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::MultiSelection);
    view.set_extended_selection();
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
}

// On an empty list, neither scroll_to_end nor scroll_to(-1) moves the scroll bar. With rows 0 to
// 49, row 50 is outside the list and leaves the bottom position unchanged. Row 25 at the top lies
// below the first screen, so the value becomes greater than zero.
TEST_F(GListViewTest, ScrollingIgnoresRowsOutsideTheList) {
    view.resize(120, 80);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.scroll_to_end();
    view.scroll_to(-1);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    std::vector<QString> many;
    for (int i = 0; i < 50; ++i) {
        many.push_back(QString::number(i));
    }
    fill(many);
    view.scroll_to_end(QAbstractItemView::PositionAtBottom);
    const int bottom = view.verticalScrollBar()->value();
    EXPECT_GT(bottom, 0);
    view.scroll_to(50);
    EXPECT_EQ(view.verticalScrollBar()->value(), bottom);
    view.scroll_to_begin();
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    view.scroll_to(25, QAbstractItemView::PositionAtTop);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
}

// Any nonzero theme number selects the dark sheet and only 0 selects the normal one, and each
// choice is logged at debug.
TEST_F(GListViewTest, ThemeZeroIsLightEveryOtherThemeDark) {
    view.adapt_style(2);
    EXPECT_EQ(view.styleSheet(), GListView::create_style_GListView_dark());
    view.adapt_style(1);
    EXPECT_EQ(view.styleSheet(), GListView::create_style_GListView_dark());
    view.adapt_style(0);
    EXPECT_EQ(view.styleSheet(), GListView::create_style_GListView_normal());
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GListView::adapt_style - DARK/GREEN", "GListView::adapt_style - DARK/GREEN",
                                        "GListView::adapt_style - NORMAL"}));
    EXPECT_TRUE(GListView::create_style_GListView_dark().contains(
        QStringLiteral("QListView::indicator:checked {  background: #4fa3ff;  border: 2px solid #4fa3ff;}")));
}

// The listeners are attached after fill and run after the view's own handling: the press already
// sees row 1 as current, and the context-menu event arrives not accepted. Mouse handlers log at
// trace, and the context menu logs at debug.
TEST_F(GListViewTest, MouseAndContextMenuReachTheListenersAfterTheView) {
    view.resize(150, 100);
    fill({QStringLiteral("a"), QStringLiteral("b")});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.listener_mouse_press += [&](QMouseEvent* const&) {
        // The view handled the press first: the row is current already.
        seen.push_back("press row " + std::to_string(view.currentIndex().row()));
    };
    view.listener_mouse_release += [&](QMouseEvent* const&) { seen.push_back("release"); };
    view.listener_mouse_move += [&](QMouseEvent* const&) { seen.push_back("move"); };
    view.listener_context_menu += [&](QContextMenuEvent* const& e) {
        seen.push_back(e->isAccepted() ? "menu accepted" : "menu ignored");
    };

    const QPoint onB = view.visualRect(view.model()->index(1, 0)).center();
    QTest::mouseMove(view.viewport(), onB);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, onB);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onB, view.viewport()->mapToGlobal(onB));
    QCoreApplication::sendEvent(view.viewport(), &menu);

    EXPECT_EQ(seen, (std::vector<std::string>{"move", "press row 1", "release", "menu ignored"}));
    EXPECT_EQ(at(vx::log::LEVEL_TRACE),
              (std::vector<std::string>{"GListView::mouseMoveEvent", "GListView::mousePressEvent",
                                        "GListView::mouseReleaseEvent"}));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"GListView::contextMenuEvent"});
}

// A model passed to the constructor is reparented to the view, so the heap model is deleted with
// the view at the end of the block. A default view makes its own model with the view as parent,
// turns on mouse tracking, has no style sheet, and set_bg colours the Base role.
TEST_F(GListViewTest, TakesOverTheModelItIsGiven) {
    auto* model = new QStandardItemModel();
    {
        GListView owner(model);
        EXPECT_EQ(model->parent(), &owner);
        EXPECT_EQ(owner.model(), model);
    }
    GListView own;
    EXPECT_EQ(own.model()->parent(), &own);
    EXPECT_TRUE(own.testAttribute(Qt::WA_MouseTracking));
    EXPECT_TRUE(own.styleSheet().isEmpty());
    own.set_bg(Qt::blue);
    EXPECT_EQ(own.palette().color(QPalette::Base), QColor(Qt::blue));
}

// With a QStringListModel, every helper returns itemNIX, an empty string or an empty vector. None
// of them changes the model or sends a report. gen_item logs under gen_at_item's name.
// get_selected_items adds no error line of its own, so exactly six lines are expected.
TEST_F(GListViewTest, AnotherKindOfModelGivesEmptyResultsWithErrorLines) {
    QStringListModel strings({QStringLiteral("x")});
    view.setModel(&strings);

    EXPECT_EQ(view.gen_item(QStringLiteral("a")), &itemNIX);
    EXPECT_EQ(view.gen_at_item(0, QStringLiteral("a")), &itemNIX);
    view.gen_items({QStringLiteral("a")});
    view.remove(QStringLiteral("x"), true);
    view.remove_selection();
    EXPECT_EQ(view.string_at(0), QString());
    EXPECT_TRUE(view.get_string_selection().empty());
    EXPECT_TRUE(view.get_selected_items().empty());
    EXPECT_EQ(strings.rowCount(), 1);
    EXPECT_EQ(itemsChanged, 0);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR),
              (std::vector<std::string>{"GListView::gen_at_item - model is not QStandardItemModel",
                                        "GListView::gen_items - model is not QStandardItemModel",
                                        "GListView::remove - model is not QStandardItemModel",
                                        "GListView::remove_selection - model is not QStandardItemModel",
                                        "GListView::string_at - model is not QStandardItemModel",
                                        "GListView::get_string_selection - model is not QStandardItemModel"}));
}

// A maximum of 8 UTF-16 units keeps texts of up to 8 units and otherwise shows 7 units plus an
// ellipsis. The emoji counts as two units: "12345"+emoji+"xy" is 9 units and is cut after the
// emoji. "123456"+emoji+"x" would split the pair at 7, so it is cut after 6. Each line break kind,
// with \r\n as one break, shows as one arrow, and the stored text stays unchanged.
TEST_F(GListViewTest, RowsShowABoundedLineWhileTheItemsKeepTheirText) {
    constexpr int max = 8;
    view.set_row_shown_max(max);
    EXPECT_EQ(view.row_shown_max(), max);
    // Every row is one line: the view measures one row for all.
    EXPECT_TRUE(view.uniformItemSizes());

    const QString smile = QStringLiteral("\U0001F600");  // two UTF-16 units
    const QString longest(2000000, QLatin1Char('x'));
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"short", "short"},
        {"12345678", "12345678"},
        {"123456789", "1234567\u2026"},
        {longest, "xxxxxxx\u2026"},
        {"123456" + smile, "123456" + smile},
        {"12345" + smile + "xy", "12345" + smile + "\u2026"},
        // The first half of a pair alone would show a broken character.
        {"123456" + smile + "x", "123456\u2026"},
        {"a\nb\r\nc\rd", "a\u21B5b\u21B5c\u21B5d"},
        {"1\u20282\u20293\v4", "1\u21B52\u21B53\u21B54"},
        {"\f\u0085", "\u21B5\u21B5"},
        {QString(2000000, QLatin1Char('\n')), QString(7, QChar(0x21B5)) + "\u2026"},
    };
    for (const Case& c : cases) {
        view.gen_item(c.text);
        const int row = view.model()->rowCount() - 1;
        const QString shown = view.shown_text_at(row);
        EXPECT_TRUE(shown == c.shown) << shown.left(20).toStdString() << " (" << shown.size() << " units)";
        EXPECT_TRUE(view.string_at(row) == c.text) << c.text.left(20).toStdString();
    }
}

// With a maximum set, every row, including the huge and the two-line one, spans the viewport width
// at one height, so no horizontal scrolling appears. With 0, rows are measured one by one and show
// their whole text. -1 is refused and logged, the value stays 0, and row 4, which does not exist,
// shows an empty string.
TEST_F(GListViewTest, RowsWithAShownMaximumAreAsWideAsTheViewAndOneLineHigh) {
    view.resize(300, 200);
    view.show();
    view.set_row_shown_max(40);
    view.gen_item(QStringLiteral("short"));
    view.gen_item(QString(2000000, QLatin1Char('w')));
    view.gen_item(QStringLiteral("two\nlines"));
    view.doItemsLayout();
    const QRect first = view.visualRect(view.model()->index(0, 0));
    for (int row = 0; row < 3; ++row) {
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        EXPECT_EQ(rect.width(), view.viewport()->width()) << row;
        EXPECT_EQ(rect.height(), first.height()) << row;
    }
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    // Without a maximum a row shows its whole text, measured row by row.
    view.set_row_shown_max(0);
    EXPECT_FALSE(view.uniformItemSizes());
    view.gen_item(QString(300, QLatin1Char('w')));
    EXPECT_EQ(view.shown_text_at(3), view.string_at(3));

    view.set_row_shown_max(-1);
    EXPECT_EQ(view.row_shown_max(), 0);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GListView::set_row_shown_max - units < 0: -1"});
    EXPECT_EQ(view.shown_text_at(4), QString());
}
