/*
 * Tests container and small widget components. It covers GDock's text forms of areas and feature
 * flags, its signal listeners and debug log lines, and the passing of a LayoutEvent to a dock's
 * widget or a GMainPanel's children. It also covers how GStatusBar places the widgets it generates
 * and BasicSlider's theme style sheets. PassRecorder, a GPanel that stores the font size of each
 * pass it receives, shows whether a pass got through. GDockSignals derives from LoggedTest so that
 * listener calls and log lines can be ordered against each other by counting log lines.
 */
#include "vx/qt/components/BasicSlider.h"
#include "vx/qt/components/GDock.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GStatusBar.h"

#include "support/LoggedTest.h"
#include "vx/qt/GStyles.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <string>
#include <vector>

using vx::qt::GDock;
using vx::qt::GLAYOUT;
using vx::qt::GMainPanel;
using vx::qt::GStatusBar;
using vx::qt::LayoutEvent;

// Only a single area maps to a name; the combinations 3 (Left plus Right) and 15 give "Unknown".
// Set feature bits are joined with "|" in the order Closable, Movable, Floatable. No bits, or a
// bit outside those three, gives "NoDockWidgetFeatures".
TEST(GDock, AreaAndFeatureTexts) {
    const std::pair<int, const char*> areas[] = {{0, "None"}, {1, "Left"},    {2, "Right"},  {4, "Top"},
                                                 {8, "Bottom"}, {3, "Unknown"}, {15, "Unknown"}};
    for (const auto& [area, text] : areas) {
        EXPECT_EQ(GDock::dock_area_to_string(Qt::DockWidgetArea(area)), QString::fromLatin1(text)) << area;
    }
    const std::pair<int, const char*> features[] = {{0, "NoDockWidgetFeatures"},
                                                    {1 | 4, "Closable|Floatable"},
                                                    {7, "Closable|Movable|Floatable"},
                                                    {2, "Movable"},
                                                    {8, "NoDockWidgetFeatures"}};
    for (const auto& [bits, text] : features) {
        EXPECT_EQ(GDock::features_to_string(QDockWidget::DockWidgetFeatures(bits)), QString::fromLatin1(text))
            << bits;
    }
}

class GDockSignals : public vx::test::LoggedTest {};

TEST_F(GDockSignals, EachSignalFiresItsListenerAndLogsInItsOrder) {
    // Declared before the widgets, which may still report while they go.
    std::vector<std::string> seen;
    QMainWindow window;
    // The dock starts without a parent; addWidget... addDockWidget then reparents it to window,
    // which deletes it.
    auto* dock = new GDock();
    EXPECT_EQ(dock->parent(), nullptr);
    // Each listener notes how many log lines were written before it ran.
    auto note = [&](const std::string& what) {
        seen.push_back(what + " after " + std::to_string(log.texts().size()) + " lines");
    };
    // The count fixes the order. "features after 2 lines" comes after the "featuresChanged" line,
    // so that line is logged before its listener runs. Every other listener runs before its own
    // line, for example "visible after 2 lines" comes before "visibilityChanged: true".
    // Allowed-area changes reach their listener but log no debug line.
    dock->listener_allowed_areas_changed += [&](const Qt::DockWidgetAreas&) { note("areas"); };
    dock->listener_dock_location_changed += [&](const Qt::DockWidgetArea&) { note("location"); };
    dock->listener_features_changed += [&](const QDockWidget::DockWidgetFeatures&) { note("features"); };
    dock->listener_top_level_changed += [&](const bool& b) { note(b ? "floating" : "docked"); };
    dock->listener_visibility_changed += [&](const bool& b) { note(b ? "visible" : "hidden"); };

    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    dock->setFloating(true);
    dock->hide();

    // Floating re-parents the dock: Qt hides and shows it on the way.
    EXPECT_EQ(seen, (std::vector<std::string>{"areas after 0 lines", "location after 0 lines",
                                              "features after 2 lines", "visible after 2 lines",
                                              "hidden after 3 lines", "visible after 4 lines",
                                              "floating after 5 lines", "location after 6 lines",
                                              "hidden after 7 lines"}));
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"dockLocationChanged: Left", "featuresChanged: Closable|Floatable",
                                        "visibilityChanged: true", "visibilityChanged: false",
                                        "visibilityChanged: true", "topLevelChanged: true",
                                        "dockLocationChanged: None", "visibilityChanged: false"}));
}

namespace {

// A panel that notes the layout passes it receives.
struct PassRecorder : vx::qt::GPanel {
    // Only the font size of each pass is kept, which is enough to tell whether a pass arrived.
    void do_layout(LayoutEvent& event) override { fonts.push_back(event.font_size); }
    std::vector<int> fonts;
};

}  // namespace

// A pass with no widget, or with a plain QLabel, has no visible effect. Only a GPanel widget
// receives it, so the recorder holds exactly {13}.
TEST(GDock, HandsLayoutPassesToItsWidgetWhenThatTakesThem) {
    GDock dock;
    LayoutEvent pass{QSize(800, 600), 13, 2};
    dock.do_layout(pass);  // no widget yet

    dock.setWidget(new QLabel(QStringLiteral("plain")));
    dock.do_layout(pass);

    auto* panel = new PassRecorder();
    dock.setWidget(panel);
    dock.do_layout(pass);
    EXPECT_EQ(panel->fonts, std::vector<int>{13});
}

// Each layout kind gets a margin of 2 on every side, and is_layout reports the kind it was built
// with. The default constructor makes no layout at all.
TEST(GMainPanel, ALayoutKindGetsMarginsOfTwo) {
    for (const GLAYOUT kind : {GLAYOUT::VBOX, GLAYOUT::HBOX, GLAYOUT::FLOW, GLAYOUT::GRID, GLAYOUT::FORM}) {
        GMainPanel panel(kind);
        ASSERT_NE(panel.layout(), nullptr) << int(kind);
        EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(2, 2, 2, 2)) << int(kind);
        EXPECT_TRUE(panel.is_layout(kind));
    }
    GMainPanel bare;
    EXPECT_EQ(bare.layout(), nullptr);
}

TEST(GMainPanel, PassesLayoutEventsOnLikeAPanel) {
    GMainPanel panel(GLAYOUT::VBOX);
    // gen creates the child inside the panel, and do_layout passes the event on to it.
    auto* child = panel.gen<PassRecorder>();
    LayoutEvent pass{QSize(400, 600), 11, 1};
    panel.do_layout(pass);
    EXPECT_EQ(child->fonts, std::vector<int>{11});
}

// The status bar is built without a parent and is owned by window after setStatusBar. A widget
// made by gen is parented to the bar and lies right of its middle, and the shown message is kept
// beside it.
TEST(GStatusBar, GeneratedWidgetsGoToTheRightHandSide) {
    QMainWindow window;
    auto* bar = new GStatusBar();
    EXPECT_EQ(bar->parent(), nullptr);
    window.setStatusBar(bar);
    bar->showMessage(QStringLiteral("ready"));
    QLabel* fps = bar->gen<QLabel>("fps: 60");
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(fps->parentWidget(), bar);
    EXPECT_GT(fps->geometry().left(), bar->width() / 2);
    EXPECT_TRUE(fps->isVisible());
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("ready"));

    // set_bg sets the palette's Window colour and turns on autoFillBackground, without which that
    // colour would not be painted.
    bar->set_bg(Qt::darkGreen);
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(Qt::darkGreen));
    EXPECT_TRUE(bar->autoFillBackground());
}

TEST(BasicSlider, TheHandleFollowsOrientationAndTheme) {
    QWidget parent;
    auto* slider = new vx::qt::BasicSlider(&parent);
    EXPECT_EQ(slider->parent(), &parent);
    // Orientation starts at whatever a default QSlider has.
    EXPECT_EQ(slider->orientation(), QSlider().orientation());
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        slider->setOrientation(orientation);
        // For each orientation and themes 0 to 3, adapt_style must give the same style sheet that
        // styles::set_slider_handle gives a plain QSlider.
        for (const unsigned int theme : {0U, 1U, 2U, 3U}) {
            QSlider reference;
            vx::qt::styles::set_slider_handle(&reference, orientation, theme);
            slider->adapt_style(theme);
            EXPECT_EQ(slider->styleSheet(), reference.styleSheet()) << orientation << " " << theme;
        }
    }
    // The loop leaves the slider vertical, so theme 2's sheet begins with the vertical handle
    // rule.
    slider->adapt_style(2);
    EXPECT_TRUE(slider->styleSheet().startsWith(QStringLiteral("QSlider::handle:vertical {    background: #6FA8C9;")));
}
