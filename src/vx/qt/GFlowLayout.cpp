/*
 * Arranges its items in rows. Each item is placed at its size hint from left to right, and an item
 * that would pass the right edge starts a new row below the tallest item of the current one.
 * doLayout serves both setGeometry, which places the items, and heightForWidth, which only
 * measures them, so the height the parent reserves matches the placement. The layout owns its
 * items and deletes them when it goes.
 */
#include "vx/qt/GFlowLayout.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace vx {

GFlowLayout::GFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace(hSpacing), vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

GFlowLayout::GFlowLayout(int margin, int hSpacing, int vSpacing) : hSpace(hSpacing), vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

GFlowLayout::~GFlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void GFlowLayout::addItem(QLayoutItem* item) { itemList.append(item); }

Qt::Orientations GFlowLayout::expandingDirections() const { return Qt::Horizontal; }

QSize GFlowLayout::minimumSize() const {
    // Only the largest single item counts, because rows wrap. For example, items of 80x20 and
    // 60x30 with a margin of 5 give 90x40.
    QSize size;
    for (const QLayoutItem* item : itemList) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return size;
}

void GFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

// QList::value gives null for an index out of range, so walking the items by index stops there.
QLayoutItem* GFlowLayout::itemAt(int index) const { return itemList.value(index); }

QLayoutItem* GFlowLayout::takeAt(int index) {
    if (index >= 0 && index < itemList.size()) {
        return itemList.takeAt(index);
    }
    return nullptr;
}

int GFlowLayout::count() const { return static_cast<int>(itemList.size()); }

bool GFlowLayout::hasHeightForWidth() const { return true; }

int GFlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

QSize GFlowLayout::sizeHint() const { return minimumSize(); }

int GFlowLayout::horizontalSpacing() const {
    // A negative spacing from the constructor asks the parent for it. Without a parent the result
    // is -1, which doLayout replaces item by item with the style's spacing.
    return hSpace >= 0 ? hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int GFlowLayout::verticalSpacing() const {
    return vSpace >= 0 ? vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int GFlowLayout::doLayout(const QRect& rect, bool testOnly) const {
    const QMargins margins = contentsMargins();
    const QRect area = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    for (QLayoutItem* item : itemList) {
        // Spacers and nested layouts have no widget of their own: they take
        // the style of the widget the layout lays out.
        const QWidget* widget = item->widget();
        const QWidget* styled = widget != nullptr ? widget : parentWidget();
        const QStyle* style = styled != nullptr ? styled->style() : QApplication::style();
        int spaceX = horizontalSpacing();
        if (spaceX == -1) {
            spaceX = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        }
        int spaceY = verticalSpacing();
        if (spaceY == -1) {
            spaceY = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        }
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // An item wraps when its right edge passes area.right(), but never when it is first in its
        // row (lineHeight 0), so an item wider than the area gets a row of its own. Example: width
        // 100, no margins, items 40 wide, spacing 10. The third item starts at x 100, its edge 140
        // passes 99, so it moves to x 0 on the next row.
        if (nextX - spaceX > area.right() && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // y started inside the top margin, so this is the full height measured from the top of rect,
    // both margins included.
    return y + lineHeight - rect.y() + margins.bottom();
}

int GFlowLayout::smartSpacing(QStyle::PixelMetric metric) const {
    QObject* owner = parent();
    if (owner == nullptr) {
        return -1;
    }
    // A layout nested in another layout takes its parent layout's spacing.
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}

}  // namespace vx
