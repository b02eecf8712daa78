/*
 * Tests GFunctorModel, a flat list model of named callbacks, and GComboBox, which runs the
 * callback of whichever entry becomes current. The model tests read rows through data and
 * get_functor_at, run them with trigger_at, and watch rowsInserted and modelReset with QSignalSpy.
 * The combo tests put index, text and callback events into one vector so that their relative order
 * is fixed. A death test checks that passing a null model to set_functor_model ends the process.
 */
#include "vx/qt/components/GComboBox.h"
#include "vx/qt/components/GFunctorModel.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

using vx::GFunctor;
using vx::qt::GComboBox;
using vx::qt::GFunctorModel;

// Only Qt::DisplayRole of an existing row yields a value, the name. Other roles, rows past the end
// and the invalid index all give an invalid QVariant.
TEST(GFunctorModel, ShowsNamesForTheDisplayRoleOfExistingRowsOnly) {
    GFunctorModel model(nullptr);
    model.add_functor({QStringLiteral("one"), [] {}});
    // A functor without a callback still becomes a row.
    model.add_functor({QStringLiteral("two"), nullptr});

    EXPECT_EQ(model.rowCount(), 2);
    // A valid parent has no rows, so the model is a flat list.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole), QVariant(QStringLiteral("two")));
    for (const int role : {int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::UserRole)}) {
        EXPECT_FALSE(model.data(model.index(0, 0), role).isValid()) << role;
    }
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // get_functor_at returns nullptr for any row outside 0 to rowCount() - 1.
    EXPECT_EQ(model.get_functor_at(-1), nullptr);
    EXPECT_EQ(model.get_functor_at(2), nullptr);
    EXPECT_EQ(model.get_functor_at(0)->name, QStringLiteral("one"));
}

TEST(GFunctorModel, TriggerRunsOnlyExistingRowsWithACallback) {
    GFunctorModel model(nullptr);
    std::vector<int> ran;
    model.add_functor({QStringLiteral("a"), [&] { ran.push_back(0); }});
    model.add_functor({QStringLiteral("empty"), nullptr});
    // A callback that changes the list it came from.
    model.add_functor({QStringLiteral("grow"), [&] {
                           ran.push_back(2);
                           model.set_functors({});
                       }});

    // Rows -1 and 3 are out of range, and row 1 has no callback, so none of them runs anything.
    // Row 0 pushes 0, and row 2 pushes 2 and then empties the list. After that, the last trigger
    // of row 0 finds no row, which gives ran = {0, 2}.
    for (const int row : {-1, 3, 1, 0, 2, 0}) {
        model.trigger_at(row);
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 2}));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GFunctorModel, AddingInsertsARowAndReplacingResets) {
    GFunctorModel model(nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.add_functor({QStringLiteral("a"), nullptr});
    model.add_functor({QStringLiteral("b"), nullptr});
    ASSERT_EQ(inserted.count(), 2);
    // rowsInserted carries parent, first and last; argument 1 is the first new row, which is 1 for
    // the second addition.
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);

    // Replacing the whole list resets the model once instead of inserting rows.
    model.set_functors({{QStringLiteral("x"), nullptr}});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant(QStringLiteral("x")));
}

// The first add_functor makes index 0 current, so its callback runs at once, between the index and
// text reports. Later additions leave the current index as it is.
TEST(GComboBox, TheFirstEntryRunsWhenAddedAndEachSelectedEntryRuns) {
    GComboBox combo(nullptr);
    std::vector<std::string> seen;
    combo.listener_index_changed += [&](const int& i) { seen.push_back("index " + std::to_string(i)); };
    combo.listener_text_changed += [&](const QString& t) { seen.push_back("text " + t.toStdString()); };
    combo.add_functor(QStringLiteral("small"), [&] { seen.push_back("run small"); });
    combo.add_functor(QStringLiteral("none"), nullptr);
    combo.add_functor(QStringLiteral("big"), [&] { seen.push_back("run big"); });

    EXPECT_EQ(seen, (std::vector<std::string>{"index 0", "run small", "text small"}));
    ASSERT_NE(qobject_cast<GFunctorModel*>(combo.model()), nullptr);
    // The combo's own model is a GFunctorModel with the combo as its parent.
    EXPECT_EQ(combo.model()->parent(), &combo);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_FALSE(combo.isEditable());

    // The user walks down the list with the keyboard.
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    seen.clear();
    // Down moves to row 1, which has no callback, so only index and text are reported. The next
    // Down moves to row 2, whose callback runs between its index and text reports.
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(seen, (std::vector<std::string>{"index 1", "text none", "index 2", "run big", "text big"}));
}

TEST(GComboBox, ASetModelRunsItsEntriesAndTheOldModelsNoMore) {
    GComboBox combo(nullptr);
    std::vector<std::string> ran;
    combo.add_functor(QStringLiteral("own"), [&] { ran.push_back("own"); });
    combo.add_functor(QStringLiteral("own2"), [&] { ran.push_back("own2"); });

    GFunctorModel theirs(nullptr);
    theirs.add_functor({QStringLiteral("t0"), [&] { ran.push_back("t0"); }});
    theirs.add_functor({QStringLiteral("t1"), [&] { ran.push_back("t1"); }});
    // The list is cleared first because "own" already ran when it was added. Setting the new model
    // runs t0 as it becomes current, and selecting 1 and then 0 adds t1 and t0.
    ran.clear();
    combo.set_functor_model(&theirs);
    combo.setCurrentIndex(1);
    combo.setCurrentIndex(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"t0", "t1", "t0"}));
    // The combo uses the outside model without taking ownership of it.
    EXPECT_EQ(theirs.parent(), nullptr);
    EXPECT_EQ(combo.currentText(), QStringLiteral("t0"));
}

// Even without functors, adding the first item makes index 0 current, and setCurrentIndex(1)
// follows it, so the indexes are {0, 1}.
TEST(GComboBox, APlainComboBoxReportsWithoutFunctors) {
    GComboBox combo(nullptr);
    std::vector<int> indexes;
    combo.listener_index_changed += [&](const int& i) { indexes.push_back(i); };
    combo.addItems({QStringLiteral("ERROR"), QStringLiteral("WARN")});
    combo.setCurrentIndex(1);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1}));
}

TEST(GComboBoxDeathTest, ANullModelIsFatal) {
    // EXPECT_EXIT runs the block in a child process. report_on_stderr sends the failure report to
    // stderr, where the matcher looks for exit code 1 and the exact report text.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            GComboBox combo(nullptr);
            combo.set_functor_model(nullptr);
        },
        testing::ExitedWithCode(1), "pModel == NULL\nvx/qt/components/GComboBox\nLINE:129\n");
}
