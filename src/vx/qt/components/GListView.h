#pragma once
// A list view over a standard item model it owns: short operations to add,
// remove, check and read text items, listeners for content, selection, item
// and mouse changes, and a light and a dark style sized for touch use. As a
// log that grows a line at a time it can keep only its newest rows, follow
// its end at the pace of the event loop, and show each row as one line of
// bounded length, so that neither a long row nor many rows make it slow.

#include "vx/listener/Listener.h"
#include "vx/qt/inline/ColorSetter.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>

#include <string>
#include <vector>

namespace vx::qt {

/// The item that item-making operations return when they cannot make one:
/// callers always get a usable pointer. It belongs to no model; never add
/// or delete it.
extern QStandardItem itemNIX;

class GListView : public QListView, public ColorSetter {
    Q_OBJECT

public:
    /// Takes `model` over as its Qt child; makes its own when it is null.
    explicit GListView(QStandardItemModel* model = nullptr);
    ~GListView() override;

    /// Appends a row; fires listener_items_changed.
    QStandardItem* gen_item(const QString& text, bool checkable = false, bool checked = false,
                            const QVariant& data = QVariant());
    QStandardItem* gen_item(const std::string& text, bool checkable = false, bool checked = false,
                            const QVariant& data = QVariant());
    /// Inserts at `row`, or appends when `row` is past the end; fires
    /// listener_items_changed. A negative row adds nothing.
    QStandardItem* gen_at_item(int row, const QString& text, bool checkable = false, bool checked = false,
                               const QVariant& data = QVariant());
    /// Appends one row per text; fires listener_items_changed once, also for
    /// no text.
    void gen_items(const std::vector<QString>& texts, bool checkable = false, bool checked = false,
                   const QVariant& data = QVariant());
    /// Removes the last row showing `text`, or every such row when `all`;
    /// fires listener_items_changed once when a row went.
    void remove(const QString& text, bool all);
    /// Removes the selected rows; fires listener_items_changed once when a
    /// row went.
    void remove_selection();
    /// Empties the model without firing listener_items_changed.
    void clear();
    /// Keeps at most `rows` rows, dropping the oldest (the first) at once and
    /// whenever an operation adds rows beyond it, never the row just added;
    /// fires listener_items_changed once per operation. 0, the default, is no
    /// limit; a negative limit is refused with an error line.
    void set_row_limit(int rows);
    int row_limit() const { return rowLimit; }
    /// Shows every row as one line of at most `units` UTF-16 units
    /// (shown_line: line breaks as "↵", a longer line cut with "…"), as wide
    /// as the view: a line wider than the view ends in "…" at its edge, and
    /// nothing scrolls sideways. The items keep their whole text, which
    /// string_at and the other reading operations return. Such rows all have
    /// one size, so the view measures one row for all of them (uniform item
    /// sizes) instead of each row at every layout. 0, the default, shows the
    /// texts as they are, measured row by row; a negative maximum is refused
    /// with an error line.
    void set_row_shown_max(int units);
    int row_shown_max() const { return rowShownMax; }
    /// Sets the check state of every item without firing listener_item_changed.
    void select(Qt::CheckState state);
    void select_all(bool on);
    void select_none();

    /// The text of `row`; the empty text with an error line when there is none.
    QString string_at(int row);
    /// The text that `row` shows; the empty text when there is no such row.
    QString shown_text_at(int row) const;
    /// The item at the current index, or null.
    QStandardItem* get_selected_item() const;
    std::vector<QStandardItem*> get_selected_items() const;
    std::vector<QString> get_string_selection();
    int selection_items_count() const;
    bool has_selection_items() const;

    void scroll_to_end(QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);
    /// Scrolls to the end once the event loop turns: every call of one pass
    /// makes a single scroll, with the last call's hint. The view lays all
    /// its rows out again after an insertion, and an immediate scroll would
    /// run that layout once per added row.
    void scroll_to_end_later(QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);
    void scroll_to_begin(QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);
    /// Nothing for a row outside the list.
    void scroll_to(int row, QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);

    void set_single_selection();
    void set_multi_selection();
    void set_extended_selection();

    static QString create_style_GListView_normal();
    static QString create_style_GListView_dark();
    /// The light sheet for theme 0, the dark one for every other theme.
    void adapt_style(unsigned int theme);

    /// After the view's own operations added or removed rows.
    vx::Listener<vx::NO_PAYLOAD> listener_items_changed;
    vx::Listener<vx::NO_PAYLOAD> listener_selection_changed;
    /// A callback may accept the event to keep it from the parent.
    vx::Listener<QContextMenuEvent*> listener_context_menu;
    /// Text, check state or data of an item changed.
    vx::Listener<QStandardItem*> listener_item_changed;
    vx::Listener<QMouseEvent*> listener_mouse_press;
    vx::Listener<QMouseEvent*> listener_mouse_release;
    vx::Listener<QMouseEvent*> listener_mouse_move;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// The model as standard model; null with `errorLine` logged (when
    /// given) for any other kind.
    QStandardItemModel* standard_model(const char* errorLine) const;
    void set_selection_mode(QAbstractItemView::SelectionMode mode);
    /// Drops the first rows beyond the row limit, keeping `keepRow`; true
    /// when a row went.
    bool drop_rows_over_limit(QStandardItemModel* items, int keepRow);

    int rowLimit = 0;
    int rowShownMax = 0;
    /// The view's item delegate (a child of the view): every row is measured
    /// and painted with the text it gives.
    QStyledItemDelegate* shownRows = nullptr;
    bool scrollToEndQueued = false;
    QAbstractItemView::ScrollHint queuedScrollHint = QAbstractItemView::EnsureVisible;
};

}  // namespace vx::qt
