/*
 * Tests GPanel, a frame widget that installs one of six layouts chosen by GLAYOUT. It creates or
 * takes child widgets into that layout and passes layout passes, visibility changes and mouse
 * presses on to its listeners. The LoggedTest fixture captures log lines by level, through at()
 * and log.contains, so the tests can check the diagnostics for refused or invalid calls. The death
 * tests show that a null widget, or a panel with no layout, ends the process with exit code 1.
 */
#include "vx/qt/GPanel.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/qt/GFlowLayout.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GComboBox.h"
#include "vx/qt/components/GLabel.h"

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QStyle>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

using vx::qt::GLAYOUT;
using vx::qt::GPanel;
using vx::qt::LayoutEvent;

namespace {

// This fixture adds nothing of its own. It only inherits the log capture.
class PanelTest : public vx::test::LoggedTest {};

// A panel kind that is itself a Layouter child, to see the pass order.
class RecordingPanel : public GPanel {
public:
    RecordingPanel(std::vector<std::string>& trace, std::string name)
        : GPanel(GLAYOUT::VBOX), trace(trace), name(std::move(name)) {}
    // The base pass runs first and the name is recorded afterwards, so any nested RecordingPanel
    // appears in the trace before its container.
    void do_layout(LayoutEvent& event) override {
        GPanel::do_layout(event);
        trace.push_back(name);
    }

private:
    // This holds a reference, so the vector must outlive the panel. Each test declares the vector
    // before the panels that write to it.
    std::vector<std::string>& trace;
    std::string name;
};

}  // namespace

TEST_F(PanelTest, EachKindInstallsItsLayoutAndAddsWidgetsTheQtWay) {
    struct Case {
        GLAYOUT kind;
        const char* layoutClass;
    };
    // Each case pairs a layout kind with the Qt class name its layout should report.
    const Case cases[] = {
        {GLAYOUT::VBOX, "QVBoxLayout"},       {GLAYOUT::HBOX, "QHBoxLayout"},
        {GLAYOUT::FLOW, "vx::GFlowLayout"},   {GLAYOUT::STACKED, "QStackedLayout"},
        {GLAYOUT::GRID, "QGridLayout"},       {GLAYOUT::FORM, "QFormLayout"},
    };
    for (const Case& c : cases) {
        GPanel panel(c.kind);
        ASSERT_NE(panel.lay, nullptr);
        EXPECT_EQ(panel.layout(), panel.lay);
        EXPECT_TRUE(panel.is_layout(c.kind));
        // GFlowLayout has no meta-object of its own: compare by type.
        if (c.kind == GLAYOUT::FLOW) {
            EXPECT_NE(dynamic_cast<vx::GFlowLayout*>(panel.lay), nullptr);
        } else {
            EXPECT_STREQ(panel.lay->metaObject()->className(), c.layoutClass);
        }
        // gen<T>(text) builds a T from the text, parents it to the panel and adds it to the
        // layout. The "ä" case checks that the text is read as UTF-8.
        QLabel* a = panel.gen<QLabel>("a");
        QLabel* b = panel.gen<QLabel>("ä");
        EXPECT_EQ(a->parentWidget(), &panel);
        EXPECT_EQ(b->text(), QString::fromUtf8("ä"));
        EXPECT_EQ(panel.lay->count(), 2) << c.layoutClass;
        EXPECT_TRUE(panel.containsWidget(b));
    }
    // In a form layout, a single generated widget goes into the field role of row 0, not the label
    // role.
    GPanel form(GLAYOUT::FORM);
    QLabel* field = form.gen<QLabel>("f");
    EXPECT_EQ(static_cast<QFormLayout*>(form.lay)->itemAt(0, QFormLayout::FieldRole)->widget(), field);
}

TEST_F(PanelTest, PanelWithoutLayoutAnswersWithDefaults) {
    // The default constructor installs no layout. The setters then do nothing but still return the
    // panel for chaining, and the getters return empty margins and a spacing of 0.
    GPanel bare;
    EXPECT_EQ(bare.lay, nullptr);
    // With no layout, asking for VBOX still answers true.
    EXPECT_TRUE(bare.is_layout(GLAYOUT::VBOX));
    EXPECT_EQ(bare.set_margins(5), &bare);
    EXPECT_EQ(bare.set_spacing(5), &bare);
    EXPECT_EQ(bare.get_margins(), QMargins());
    EXPECT_EQ(bare.get_spacing(), 0);
    bare.clear_grok();
    EXPECT_FALSE(bare.containsWidget(&bare));
    LayoutEvent event;
    int fired = 0;
    bare.listener_layout += [&](LayoutEvent* const&) { ++fired; };
    // Without a layout, do_layout returns before the listener is called.
    bare.do_layout(event);
    EXPECT_EQ(fired, 0);

    // A value outside the enumerators also leaves the panel without a layout.
    GPanel unknown(static_cast<GLAYOUT>(9));
    EXPECT_EQ(unknown.lay, nullptr);
}

TEST_F(PanelTest, AddingTheSameWidgetTwiceKeepsOneItemAndSaysSo) {
    GPanel panel(GLAYOUT::HBOX);
    auto* label = new QLabel();
    panel.add_widget(label);
    // Adding the same widget again returns it, keeps one layout item and writes one debug line.
    EXPECT_EQ(panel.add_widget(label), label);
    EXPECT_EQ(panel.lay->count(), 1);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"XPanel::add_widget, w already in container"});
}

TEST_F(PanelTest, SecondLayoutIsRefusedWithTheOldOneKept) {
    GPanel panel(GLAYOUT::GRID);
    QLayout* first = panel.lay;
    // A panel that already has a layout keeps its first one; the refused kind is only logged, with
    // the old layout's class name.
    panel.set_layout(GLAYOUT::HBOX);
    EXPECT_EQ(panel.lay, first);
    EXPECT_TRUE(panel.is_layout(GLAYOUT::GRID));
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GPanel::set_layout - has already layout ?, <QGridLayout>"));
}

TEST_F(PanelTest, ChildPanelsTakeTheMarginOnlyWhenGiven) {
    GPanel panel(GLAYOUT::VBOX);
    // With no argument, a child panel keeps the style's default margin. An explicit value, 0
    // included, is applied to all four sides.
    GPanel* styled = panel.gen_pan_horz();
    GPanel* tight = panel.gen_pan_horz(0);
    GPanel* wide = panel.gen_pan_flow(7);
    GPanel* pages = panel.gen_pan_stacked();
    GPanel* column = panel.gen_pan_vert(3);
    EXPECT_TRUE(styled->is_layout(GLAYOUT::HBOX));
    const int styleMargin = panel.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    EXPECT_EQ(styled->get_margins(), QMargins(styleMargin, styleMargin, styleMargin, styleMargin));
    EXPECT_EQ(tight->get_margins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(wide->get_margins(), QMargins(7, 7, 7, 7));
    EXPECT_TRUE(wide->is_layout(GLAYOUT::FLOW));
    EXPECT_TRUE(pages->is_layout(GLAYOUT::STACKED));
    EXPECT_EQ(column->get_margins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(column->parentWidget(), &panel);
}

TEST_F(PanelTest, WidgetListsAppendInLayoutOrderAndCountWhatWasThere) {
    GPanel panel(GLAYOUT::VBOX);
    panel.gen<QLabel>("x");
    GPanel* inner = panel.gen_pan_vert();
    QSplitter* splitter = panel.gen<QSplitter>();
    // get_widgets appends to what the vector already holds. The two nulls stay at indices 0 and 1,
    // and the returned 5 is the size after the three widgets are added.
    std::vector<QWidget*> widgets{nullptr, nullptr};
    EXPECT_EQ(panel.get_widgets(widgets), 5u);
    EXPECT_EQ(widgets[3], inner);
    EXPECT_EQ(widgets[4], splitter);
    std::vector<GPanel*> panels;
    // Only the nested GPanel counts as a panel or a Layouter. The label and the splitter do not.
    EXPECT_EQ(panel.get_panels(panels), 1u);
    std::vector<vx::qt::Layouter*> layouters;
    EXPECT_EQ(panel.get_layouter(layouters), 1u);
    EXPECT_EQ(layouters[0], inner);
}

TEST_F(PanelTest, RemoveAndClearHandBackOrDeleteLater) {
    GPanel panel(GLAYOUT::HBOX);
    QLabel* kept = panel.gen<QLabel>("k");
    QPointer<QLabel> gone = panel.gen<QLabel>("g");
    // With false, the widget is taken out of the layout and unparented but not deleted, so the
    // test must delete it.
    panel.remove_widget(kept, false);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_FALSE(panel.containsWidget(kept));
    delete kept;
    // clear empties the layout and only schedules the widgets for deletion. They go once the
    // posted DeferredDelete events are processed.
    panel.clear();
    EXPECT_EQ(panel.lay->count(), 0);
    EXPECT_FALSE(gone.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(PanelTest, ClearGrokKeepsKindMarginsAndSpacing) {
    GPanel panel(GLAYOUT::GRID);
    panel.set_margins(4)->set_spacing(2);
    QPointer<QLabel> old = panel.gen<QLabel>("o");
    auto* nested = new QHBoxLayout();
    QPointer<QLabel> inNested = new QLabel();
    static_cast<QGridLayout*>(panel.lay)->addLayout(nested, 1, 0);
    nested->addWidget(inNested);
    // clear_grok also removes widgets held in nested layouts, as inNested shows after the deferred
    // deletes. It then installs a grid again with the margins and spacing it had before.
    panel.clear_grok();
    EXPECT_NE(panel.lay, nullptr);
    EXPECT_EQ(panel.layout(), panel.lay);
    EXPECT_NE(dynamic_cast<QGridLayout*>(panel.lay), nullptr);
    EXPECT_EQ(panel.lay->count(), 0);
    EXPECT_EQ(panel.get_margins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(panel.get_spacing(), 2);
    EXPECT_FALSE(old.isNull()) << "deleted by the event loop, not at once";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(inNested.isNull());
}

TEST_F(PanelTest, StackedPagesAndTheirErrors) {
    GPanel stacked(GLAYOUT::STACKED);
    GPanel* first = stacked.gen_pan_vert();
    QLabel* label = stacked.gen<QLabel>("page");
    // The shown page becomes the current one. current_stacked_panel returns nullptr when that page
    // is not a GPanel.
    stacked.show_stacked_widget(label);
    EXPECT_EQ(stacked.current_stacked_widget(), label);
    EXPECT_EQ(stacked.current_stacked_panel(), nullptr);
    stacked.show_stacked_widget(first);
    EXPECT_EQ(stacked.current_stacked_panel(), first);
    EXPECT_TRUE(at(vx::log::LEVEL_ERROR).empty());

    GPanel box(GLAYOUT::VBOX);
    // On a panel that is not stacked, each call logs an error and returns nothing.
    // current_stacked_panel logs the same text as current_stacked_widget, which accounts for the
    // second matching line.
    box.show_stacked_widget(label);
    EXPECT_EQ(box.current_stacked_widget(), nullptr);
    EXPECT_EQ(box.current_stacked_panel(), nullptr);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR),
              (std::vector<std::string>{"GPanel::show_stacked_widget, NO QStackedLayout",
                                        "GPanel::current_stacked_widget, NO QStackedLayout",
                                        "GPanel::current_stacked_widget, NO QStackedLayout"}));
}

TEST_F(PanelTest, LayoutPassIsDepthFirstThroughNestedContainers) {
    std::vector<std::string> trace;
    GPanel outer(GLAYOUT::VBOX);
    auto* middle = new RecordingPanel(trace, "middle");
    outer.add_widget(middle);
    auto* inner = new RecordingPanel(trace, "inner");
    middle->add_widget(inner);
    outer.gen<QLabel>("not a layouter");
    LayoutEvent* seen = nullptr;
    outer.listener_layout += [&](LayoutEvent* const& e) {
        trace.push_back("outer");
        seen = e;
    };
    // The listener receives the address of this same event object, not a copy.
    LayoutEvent event{QSize(800, 600), 12, 1};
    outer.do_layout(event);
    // The pass goes depth first. Each panel's base do_layout handles its Layouter children before
    // its own step, the label is skipped, and outer's listener runs last.
    EXPECT_EQ(trace, (std::vector<std::string>{"inner", "middle", "outer"}));
    EXPECT_EQ(seen, &event);
}

TEST_F(PanelTest, VisibilityReachesTheListenerFromQtAndFromSetVisible) {
    QWidget top;
    GPanel* panel = new GPanel(GLAYOUT::VBOX);
    panel->setParent(&top);
    panel->hide();
    top.show();
    std::vector<bool> seen;
    panel->listener_visible += [&](const bool& v) { seen.push_back(v); };
    // While the parent is shown, each set_visible yields two entries, one sent directly and one
    // from Qt's show or hide event, hence true, true, false, false.
    panel->set_visible(true);
    panel->set_visible(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false}));

    seen.clear();
    top.hide();
    panel->set_visible(true);
    EXPECT_EQ(seen, std::vector<bool>{true}) << "no show event while the parent is hidden";
}

TEST_F(PanelTest, MousePressTravelsFromInnerToOuterPanelUnlessAccepted) {
    GPanel outer(GLAYOUT::VBOX);
    // Margin 0 and a minimum size make sure the press at (10, 10) lands on the inner panel.
    GPanel* inner = outer.gen_pan_vert(0);
    inner->setMinimumSize(50, 50);
    outer.resize(100, 100);
    outer.show();
    std::vector<std::string> order;
    inner->listener_mouse_press += [&](QMouseEvent* const&) { order.push_back("inner"); };
    outer.listener_mouse_press += [&](QMouseEvent* const&) { order.push_back("outer"); };
    // A press that the inner listener does not accept travels on to the outer panel's listener.
    QTest::mousePress(inner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));

    order.clear();
    // Plain assignment replaces the earlier listener instead of adding one. Accepting the event
    // stops it from reaching the outer panel.
    inner->listener_mouse_press = [&](QMouseEvent* const& e) {
        order.push_back("inner");
        e->accept();
    };
    // This releases the button still held from the first press, so the next press starts clean.
    QTest::mouseRelease(inner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(inner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(order, std::vector<std::string>{"inner"});
}

TEST_F(PanelTest, LooksAndNames) {
    GPanel panel(GLAYOUT::HBOX);
    // to_string gives the class name, with "@" and the object name added once a name is set.
    EXPECT_EQ(panel.to_string(), "GPanel");
    panel.setObjectName("panLog");
    EXPECT_EQ(panel.to_string(), "GPanel@panLog");
    EXPECT_TRUE(panel.is_name("panLog"));

    panel.set_sunken_border();
    EXPECT_EQ(panel.frameShape(), QFrame::Box);
    EXPECT_EQ(panel.frameShadow(), QFrame::Sunken);

    const QSizePolicy before = panel.sizePolicy();
    // set_growable(false) leaves the size policy as it was. true makes the vertical policy
    // MinimumExpanding.
    EXPECT_EQ(panel.set_growable(false)->sizePolicy(), before);
    EXPECT_EQ(panel.set_growable(true)->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);

    panel.set_background_color(Qt::green);
    // Auto-fill is switched on, so the palette's Window colour is really painted behind the
    // children.
    EXPECT_TRUE(panel.autoFillBackground());
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(Qt::green));

    // The spacer helpers differ in their vertical policy, and the plain spacer takes a horizontal
    // stretch of 1.
    QLabel* spacer = panel.gen_spacer_vert();
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(panel.gen_spacer_horz()->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(panel.gen_spacer()->sizePolicy().horizontalStretch(), 1);
}

TEST_F(PanelTest, TabTitleOnlyForThePageItself) {
    QTabWidget tabs;
    auto* page = new GPanel(GLAYOUT::VBOX);
    tabs.addTab(page, "old");
    GPanel* nested = page->gen_pan_vert();
    // Only a panel that is itself a page of the tab widget changes the tab text. The nested
    // panel's call is logged but has no effect.
    nested->set_tab_title("ignored");
    EXPECT_EQ(tabs.tabText(0), "old");
    page->set_tab_title("new");
    EXPECT_EQ(tabs.tabText(0), "new");
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GPanel::set_tab_title <ignored>", "GPanel::set_tab_title <new>"}));
}

// report_on_stderr runs inside the child process, so the fatal text reaches stderr, where
// EXPECT_EXIT matches it.
TEST(PanelDeathTest, AddingNullOrToAPanelWithoutLayoutIsFatal) {
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            GPanel panel(GLAYOUT::VBOX);
            panel.add_widget(nullptr);
        },
        testing::ExitedWithCode(1), "nullptr:widget == NULL\nvx/qt/GPanel\n");
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            GPanel panel;
            panel.add_widget(new QLabel());
        },
        testing::ExitedWithCode(1), "nullptr:lay == NULL\nvx/qt/GPanel\n");
}

TEST_F(PanelTest, GeneratedLabelsCheckBoxesAndPlaceholders) {
    GPanel panel(GLAYOUT::VBOX);
    // With no width, or a width of 0, the minimum width stays 0. A positive width becomes the
    // label's minimum width.
    vx::qt::GLabel* plain = panel.gen_label("a");
    vx::qt::GLabel* zero = panel.gen_label("b", 0);
    vx::qt::GLabel* wide = panel.gen_label("c", 120);
    EXPECT_EQ(plain->minimumWidth(), 0);
    EXPECT_EQ(zero->minimumWidth(), 0);
    EXPECT_EQ(wide->minimumWidth(), 120);
    EXPECT_EQ(wide->text(), "c");

    int toggles = 0;
    // The checked state is set before any listener exists, so no toggle is counted. An empty tip
    // string leaves the tooltip empty.
    vx::qt::GCheckBox* box = panel.gen_checkBox("sound", true, "");
    box->listener_toggled += [&](const bool&) { ++toggles; };
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggles, 0) << "checked before any callback could be bound";
    EXPECT_TRUE(box->toolTip().isEmpty());
    EXPECT_EQ(panel.gen_checkBox("x", false, "tip")->toolTip(), "tip");

    // The two flags choose the directions the placeholder may grow in. The vertical policy is
    // MinimumExpanding when both are set, Fixed for across only and Minimum for down only.
    vx::qt::GButton* both = panel.gen_placeholder("both", true, true);
    vx::qt::GButton* across = panel.gen_placeholder("across", true, false);
    vx::qt::GButton* down = panel.gen_placeholder("down", false, true);
    EXPECT_EQ(both->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(across->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(down->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(both->parentWidget(), &panel);
    log.clear();
    // A click on a placeholder writes one debug line that holds its text in triple angle brackets.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"GPanel::create_placeholder <<<down>>>"});
}

TEST_F(PanelTest, HorizontalLinesAreStyledByTheirOwnName) {
    GPanel panel(GLAYOUT::VBOX);
    // The style sheet is scoped to "#" plus the object name, so it colours the line and not its
    // children. The maximum height equals the thickness.
    QWidget* named = panel.gen_horz_line_str(3, "#ff0000", "sep");
    EXPECT_EQ(named->objectName(), "sep");
    EXPECT_EQ(named->maximumHeight(), 3);
    EXPECT_EQ(named->styleSheet(), "#sep { border: 3px solid #ff0000; background:#ff0000}");
    EXPECT_EQ(named->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(named->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // With no name given, a random name of 8 capital letters is used. The colour is written as
    // lowercase #rrggbb.
    QWidget* random = panel.gen_horz_line(2, QColor(0, 128, 255));
    const QString name = random->objectName();
    ASSERT_EQ(name.size(), 8);
    for (const QChar c : name) {
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << name.toStdString();
    }
    EXPECT_EQ(random->styleSheet(), "#" + name + " { border: 2px solid #0080ff; background:#0080ff}");
}

TEST_F(PanelTest, LanguageComboListsTheTwentyCodesWithNamesAsTips) {
    GPanel panel(GLAYOUT::HBOX);
    // The combo holds 20 codes as item texts and the language names as tooltips. It stores no user
    // data, which is the default role for itemData.
    vx::qt::GComboBox* combo = panel.gen_combobox_world_lang();
    EXPECT_EQ(combo->parentWidget(), &panel);
    ASSERT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), "en");
    EXPECT_EQ(combo->itemData(0, Qt::ToolTipRole).toString(), "English");
    EXPECT_EQ(combo->itemText(19), "te");
    EXPECT_EQ(combo->itemData(19, Qt::ToolTipRole).toString(), "Telugu");
    EXPECT_FALSE(combo->itemData(3).isValid());
}
