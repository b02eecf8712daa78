/*
 * Checks a flow layout that places items left to right and starts a new row when the next item
 * would pass the right edge. After setGeometry the tests compare each child's rectangle, and they
 * also check the height the layout reports for a given width. Box has a fixed size hint, so every
 * expected rectangle can be worked out by hand. The constructor takes the parent, margin,
 * horizontal spacing and vertical spacing. The fourth test checks that a negative spacing is taken
 * from the parent's style.
 */
#include "vx/qt/GFlowLayout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

namespace {

// A widget of a fixed size hint, so that positions can be predicted.
class Box : public QWidget {
public:
    // The hint is stored once, and both size-hint overrides return it, so the layout can neither
    // shrink nor stretch the box.
    explicit Box(QSize hint) : hint(hint) {}
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return hint; }

private:
    QSize hint;
};

}  // namespace

TEST(FlowLayout, WrapsToANewRowWhenTheNextItemDoesNotFit) {
    QWidget host;
    // Margin 0, horizontal gap 10 and vertical gap 5. The host becomes the layout's parent and
    // takes ownership of it.
    auto* flow = new vx::GFlowLayout(&host, 0, 10, 5);
    Box* boxes[3];
    for (Box*& box : boxes) {
        box = new Box(QSize(100, 20));
        flow->addWidget(box);
    }
    // Worked case: box 0 spans x 0 to 100 and box 1 starts at 110 (100 + 10). Box 2 would end at
    // 320, past 250, so it moves to y 25 (row height 20 + gap 5).
    flow->setGeometry(QRect(0, 0, 250, 200));
    EXPECT_EQ(boxes[0]->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(boxes[1]->geometry(), QRect(110, 0, 100, 20));
    EXPECT_EQ(boxes[2]->geometry(), QRect(0, 25, 100, 20));
    // Two rows need 20 + 5 + 20 = 45. At width 400 all three boxes fit in 320, so a single row of
    // 20 is enough.
    EXPECT_EQ(flow->heightForWidth(250), 45);
    EXPECT_EQ(flow->heightForWidth(400), 20);
}

TEST(FlowLayout, AnItemWiderThanTheAreaStaysInTheFirstRow) {
    QWidget host;
    auto* flow = new vx::GFlowLayout(&host, 0, 10, 5);
    // The box is wider than the 100-pixel area, yet it keeps its full width at the start of the
    // first row, with no empty row before it.
    auto* wide = new Box(QSize(300, 20));
    flow->addWidget(wide);
    flow->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(wide->geometry(), QRect(0, 0, 300, 20));
}

TEST(FlowLayout, EmptyLayoutSizesAndItemAccess) {
    // This layout has no parent, margin 3 and spacing 1. The checks below pin down the sizes an
    // empty layout reports.
    vx::GFlowLayout flow(3, 1, 1);
    EXPECT_EQ(flow.minimumSize(), QSize(5, 5));
    EXPECT_EQ(flow.sizeHint(), QSize(5, 5));
    EXPECT_EQ(flow.heightForWidth(100), 6);
    EXPECT_TRUE(flow.hasHeightForWidth());
    EXPECT_EQ(flow.expandingDirections(), Qt::Horizontal);
    EXPECT_EQ(flow.itemAt(0), nullptr);
    // Indices before the start or past the end return nullptr, and they do not change the count,
    // as the later check after takeAt(1) shows.
    EXPECT_EQ(flow.takeAt(-1), nullptr);
    EXPECT_EQ(flow.takeAt(0), nullptr);

    flow.addItem(new QSpacerItem(10, 10));
    EXPECT_EQ(flow.count(), 1);
    EXPECT_EQ(flow.takeAt(1), nullptr);
    EXPECT_EQ(flow.count(), 1);
}

TEST(FlowLayout, SpacingsComeFromTheParentWhenNegative) {
    // Without a parent widget, a negative spacing is reported as -1 unchanged.
    vx::GFlowLayout orphan(0, -1, -1);
    EXPECT_EQ(orphan.horizontalSpacing(), -1);

    QWidget host;
    auto* flow = new vx::GFlowLayout(&host, 0, -1, -1);
    EXPECT_EQ(flow->horizontalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    EXPECT_EQ(flow->verticalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
}

TEST(FlowLayout, ItemsWithoutWidgetAreLaidOutToo) {
    // A spacer and a nested layout have no widget to ask for a style.
    QWidget host;
    auto* flow = new vx::GFlowLayout(&host, 0, -1, -1);
    flow->addItem(new QSpacerItem(40, 10));
    auto* label = new QLabel("after");
    flow->addWidget(label);
    host.resize(400, 100);
    flow->setGeometry(QRect(0, 0, 400, 100));
    // The label starts at x 40 or further, which shows the spacer's width was counted before it
    // even though the spacer has no widget.
    EXPECT_GE(label->geometry().x(), 40);
    EXPECT_GT(flow->heightForWidth(400), 0);
}
