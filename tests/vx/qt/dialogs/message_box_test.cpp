/*
 * Tests the GMessageBox factory functions against a shown parent with its own window colour.
 * ask_yes_no shows a Yes/No box and reports the answer through listener_accepted or
 * listener_rejected and then listener_finished, while show_info and show_error show a single OK
 * button, log a debug line and differ in modality. Listeners are bound after the factory returns,
 * so they only see the click made afterwards. The palette test shows that a box copies its
 * parent's palette and uses the default palette without one.
 */
#include "vx/qt/dialogs/GMessageBox.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using vx::log::LEVEL_DEBUG;
using vx::qt::GMessageBox;

namespace {

using MessageBoxTest = vx::test::LoggedTest;

std::unique_ptr<QWidget> make_parent() {
    auto parent = std::make_unique<QWidget>();
    QPalette palette = parent->palette();
    // A colour unlike any default, so a copied palette can be told apart from the standard one.
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    parent->setPalette(palette);
    parent->show();
    return parent;
}

/// Binds all three listeners of the box, recording what fires in order.
void record_answers(GMessageBox* box, std::vector<std::string>& events) {
    box->listener_accepted += [&events]() { events.push_back("accepted"); };
    box->listener_rejected += [&events]() { events.push_back("rejected"); };
    // listener_finished receives the clicked standard button's value as an int.
    box->listener_finished += [&events](const int& result) { events.push_back("finished:" + std::to_string(result)); };
}

TEST_F(MessageBoxTest, YesNoAnswersArriveThroughTheListeners) {
    struct Case {
        QMessageBox::StandardButton button;
        std::vector<std::string> events;
    };
    // Yes yields accepted, No yields rejected, and each then reports finished with its button
    // value.
    const Case cases[] = {
        {QMessageBox::Yes, {"accepted", "finished:" + std::to_string(QMessageBox::Yes)}},
        {QMessageBox::No, {"rejected", "finished:" + std::to_string(QMessageBox::No)}},
    };
    const auto parent = make_parent();
    for (const Case& c : cases) {
        // Each round makes a new box parented to parent, which frees it at the end of the test.
        GMessageBox* box = GMessageBox::ask_yes_no(parent.get(), "Quit", "Really?", QMessageBox::Question);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->parent(), parent.get());
        EXPECT_EQ(box->windowTitle(), "Quit");
        EXPECT_EQ(box->text(), "Really?");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        std::vector<std::string> events;
        record_answers(box, events);

        QTest::mouseClick(box->button(c.button), Qt::LeftButton);
        EXPECT_EQ(events, c.events);
        // Answered boxes are hidden, not deleted.
        EXPECT_FALSE(box->isVisible());
    }
    // ask_yes_no writes no debug line, unlike show_info and show_error.
    EXPECT_TRUE(at(LEVEL_DEBUG).empty());
}

TEST_F(MessageBoxTest, InfoAndErrorShowOneOkButtonAndLog) {
    const auto parent = make_parent();
    GMessageBox* info = GMessageBox::show_info(parent.get(), "About VIRN", "VIRN/SELQ - v 2.1.2");
    GMessageBox* error = GMessageBox::show_error(parent.get(), "Connection", "no server");
    // show_error adds its message text to the debug line; show_info does not.
    EXPECT_EQ(at(LEVEL_DEBUG), (std::vector<std::string>{"GMessageBox::show_info", "GMessageBox::show_error:no server"}));

    EXPECT_EQ(info->icon(), QMessageBox::Information);
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    EXPECT_FALSE(info->isModal());
    // The info box is not modal; the error box is.
    EXPECT_TRUE(error->isModal());
    for (GMessageBox* box : {info, error}) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        std::vector<std::string> events;
        record_answers(box, events);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        EXPECT_EQ(events, (std::vector<std::string>{"accepted", "finished:" + std::to_string(QMessageBox::Ok)}));
    }
}

TEST_F(MessageBoxTest, APaletteIsTakenOnlyFromAParent) {
    const auto parent = make_parent();
    GMessageBox* child = GMessageBox::show_info(parent.get(), "t", "x");
    EXPECT_EQ(child->palette().color(QPalette::Window), QColor(10, 20, 30));

    // The box has no parent to delete it, so the unique_ptr does.
    std::unique_ptr<GMessageBox> orphan(GMessageBox::show_info(nullptr, "t", "x"));
    EXPECT_EQ(orphan->parent(), nullptr);
    // The default palette is read from a fresh unparented QWidget.
    EXPECT_EQ(orphan->palette().color(QPalette::Window), QWidget().palette().color(QPalette::Window));
}

}  // namespace
