/*
 * Checks the base GDialog: ini creates the main panel and fills it with four captioned buttons, an
 * empty spacer label and an End button, and gen_main_panel wraps the panel in an outer layout with
 * no margins and two pixels inside the panel. Only End closes the dialog, and the destructor logs
 * one debug line. panel_widgets reads the main panel's layout items in order, so it needs ini or
 * gen_main_panel to have run.
 */
#include "vx/qt/dialogs/GDialog.h"

#include "support/LoggedTest.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GMainPanel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

using vx::log::LEVEL_DEBUG;
using vx::qt::GButton;
using vx::qt::GDialog;

namespace {

using DialogTest = vx::test::LoggedTest;

/// The main panel's widgets from top to bottom.
std::vector<QWidget*> panel_widgets(GDialog& dialog) {
    std::vector<QWidget*> widgets;
    QLayout* layout = dialog.main_panel->layout();
    // Each item yields a widget, because the spacer is a QLabel rather than a spacer item.
    for (int i = 0; i < layout->count(); ++i) {
        widgets.push_back(layout->itemAt(i)->widget());
    }
    return widgets;
}

TEST_F(DialogTest, IniBuildsFourButtonsASpacerAndEnd) {
    GDialog dialog(nullptr, Qt::WindowFlags());
    // main_panel stays null until ini builds it.
    EXPECT_EQ(dialog.main_panel, nullptr);
    dialog.ini();
    ASSERT_NE(dialog.main_panel, nullptr);
    EXPECT_EQ(dialog.main_panel->parent(), &dialog);

    const std::vector<QWidget*> widgets = panel_widgets(dialog);
    ASSERT_EQ(widgets.size(), 6u);
    const char* captions[] = {"Ostrik", "Miskel", "Tavora", "Jelin"};
    for (int i = 0; i < 4; ++i) {
        auto* button = qobject_cast<GButton*>(widgets[i]);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->text(), captions[i]);
        // Each button carries its caption as its "id" property too.
        EXPECT_EQ(button->property("id").toString(), captions[i]);
    }
    auto* spacer = qobject_cast<QLabel*>(widgets[4]);
    ASSERT_NE(spacer, nullptr);
    // The spacer is a QLabel with no text.
    EXPECT_TRUE(spacer->text().isEmpty());
    EXPECT_EQ(qobject_cast<GButton*>(widgets[5])->text(), "End");
}

TEST_F(DialogTest, MainPanelFillsTheDialogWithTwoPixelsAround) {
    GDialog dialog(nullptr, Qt::WindowFlags());
    dialog.gen_main_panel(vx::qt::GLAYOUT::HBOX);
    QLayout* outer = dialog.layout();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->count(), 1);
    EXPECT_EQ(outer->itemAt(0)->widget(), dialog.main_panel);
    EXPECT_EQ(outer->spacing(), 0);
    EXPECT_EQ(outer->contentsMargins(), QMargins());
    EXPECT_EQ(dialog.main_panel->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    EXPECT_TRUE(dialog.main_panel->is_layout(vx::qt::GLAYOUT::HBOX));
}

TEST_F(DialogTest, OnlyEndClosesTheDialogRejected) {
    GDialog dialog(nullptr, Qt::WindowFlags());
    dialog.ini();
    // The result is set to -1 first, so a Rejected result can only come from End.
    dialog.setResult(-1);
    dialog.show();
    const std::vector<QWidget*> widgets = panel_widgets(dialog);
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(widgets[i], Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << i;
    }
    // widgets[5] is End; the spacer at index 4 is not clicked.
    QTest::mouseClick(widgets[5], Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogTest, DestructionWritesOneDebugLine) {
    auto* dialog = new GDialog(nullptr, Qt::WindowFlags());
    dialog->ini();
    // Cleared after ini so that only the destructor's line remains.
    log.clear();
    delete dialog;
    EXPECT_EQ(at(LEVEL_DEBUG), std::vector<std::string>{"GDialog::~GDialog"});
}

}  // namespace
