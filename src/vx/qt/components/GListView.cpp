/*
 * A list view over a standard item model, with short operations that add, remove, check and read
 * text items. A row-count limit trims the oldest rows after every adding operation. An item
 * delegate shortens what each row shows while the view leaves the item texts whole. Model signals
 * and the view's own operations are passed on through the listener fields. Every operation reaches
 * the model through standard_model, so with a model of another kind each operation does nothing
 * and returns an empty value or itemNIX.
 */
#include "vx/qt/components/GListView.h"

#include "vx/convert/convert.h"
#include "vx/listener/StopListenerTemporary.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/guitools/ShownLine.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <QMetaType>
#include <QModelIndexList>

#include <algorithm>

namespace vx::qt {

// One object shared by every GListView, so text or data that one caller sets on it is what the
// next failed call returns.
QStandardItem itemNIX;

namespace {

// The item belongs to nobody until it is appended or inserted. Data goes under Qt::UserRole only
// when it is not null, and a check state is set only for a checkable item.
QStandardItem* make_item(const QString& text, bool checkable, bool checked, const QVariant& data) {
    auto* item = new QStandardItem(text);
    if (checkable) {
        item->setCheckable(true);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    if (!data.isNull()) {
        item->setData(data, Qt::UserRole);
    }
    return item;
}

/// Shows the rows of a list view through shown_line while the view has a
/// maximum, each as wide as the view. Measuring and painting a row both take
/// their text from here.
class ShownRowDelegate : public QStyledItemDelegate {
public:
    // The delegate is a Qt child of the view, so it is deleted with the view. It reads
    // row_shown_max at every call, so a new maximum applies at the next layout.
    explicit ShownRowDelegate(GListView* view) : QStyledItemDelegate(view), view(view) {}

    // With a maximum of 0 the text is the base class's, unchanged.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        const int max = view->row_shown_max();
        if (max == 0) {
            return QStyledItemDelegate::displayText(value, locale);
        }
        // The base would go through the whole text at every measure and paint.
        if (value.userType() == QMetaType::QString) {
            return shown_line(value.toString(), max);
        }
        // Values that are not strings, such as numbers, are formatted by the base class first and
        // then shortened.
        return shown_line(QStyledItemDelegate::displayText(value, locale), max);
    }

    /// No width of its own: the view stretches every row to its own width,
    /// so a row never scrolls sideways and a wider line ends in "…" at the
    /// view's edge.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The height still comes from the base class, from the shortened text and the style.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (view->row_shown_max() > 0) {
            size.setWidth(0);
        }
        return size;
    }

private:
    const GListView* view;
};

}  // namespace

// The model must be set before selectionModel() is used below, because the selection model comes
// with it.
GListView::GListView(QStandardItemModel* model) {
    widget = this;
    if (model == nullptr) {
        model = new QStandardItemModel();
    }
    // The view becomes the model's parent, so a model passed in is deleted with the view, like one
    // made here.
    model->setParent(this);
    setModel(model);
    shownRows = new ShownRowDelegate(this);
    setItemDelegate(shownRows);
    // Every itemChanged from the model fires here, including edits by the user; select() mutes
    // this listener.
    connect(model, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem* item) { listener_item_changed.fire_event(item, FIRE_EVENT::DIRECT); });
    if (vx::os::is_mobile()) {
        setStyleSheet(create_style_GListView_normal());
    }
    // Mouse tracking makes mouseMoveEvent, and so listener_mouse_move, run without a button held
    // down.
    setAttribute(Qt::WA_MouseTracking);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { listener_selection_changed.fire_event({}, FIRE_EVENT::DIRECT); });
}

GListView::~GListView() = default;

// Every public operation goes through here. Passing null keeps the failure silent, as gen_item,
// clear, select and the reading operations do.
QStandardItemModel* GListView::standard_model(const char* errorLine) const {
    auto* items = qobject_cast<QStandardItemModel*>(model());
    if (items == nullptr && errorLine != nullptr) {
        vx::pp_error(errorLine);
    }
    return items;
}

// Unlike gen_at_item, this logs nothing when the model is of another kind.
QStandardItem* GListView::gen_item(const QString& text, bool checkable, bool checked, const QVariant& data) {
    QStandardItemModel* items = standard_model(nullptr);
    if (items == nullptr) {
        return &itemNIX;
    }
    QStandardItem* item = make_item(text, checkable, checked, data);
    items->appendRow(item);
    // The row is read after the append, so the new row is the one the limit keeps.
    drop_rows_over_limit(items, item->row());
    listener_items_changed.fire_event({}, FIRE_EVENT::DIRECT);
    return item;
}

QStandardItem* GListView::gen_item(const std::string& text, bool checkable, bool checked, const QVariant& data) {
    return gen_item(vx::convert::to_string(text), checkable, checked, data);
}

QStandardItem* GListView::gen_at_item(int row, const QString& text, bool checkable, bool checked,
                                      const QVariant& data) {
    QStandardItemModel* items = standard_model("GListView::gen_at_item - model is not QStandardItemModel");
    if (items == nullptr) {
        return &itemNIX;
    }
    if (row < 0) {
        vx::pp_error("GListView::gen_at_item - row < 0: $", row);
        return &itemNIX;
    }
    QStandardItem* item = make_item(text, checkable, checked, data);
    if (row < items->rowCount()) {
        items->insertRow(row, item);
    } else {
        items->appendRow(item);
    }
    // Read after insertion: for row 0 the kept row is the first one, and the limit drops the rows
    // just after it.
    drop_rows_over_limit(items, item->row());
    listener_items_changed.fire_event({}, FIRE_EVENT::DIRECT);
    return item;
}

void GListView::gen_items(const std::vector<QString>& texts, bool checkable, bool checked, const QVariant& data) {
    QStandardItemModel* items = standard_model("GListView::gen_items - model is not QStandardItemModel");
    if (items == nullptr) {
        return;
    }
    // The rows are all added first, and the limit trims once at the end. With limit 3, an empty
    // model and 5 texts: excess 2, keepRow 4, so rows 0 and 1 go and the last three texts stay.
    for (const QString& text : texts) {
        items->appendRow(make_item(text, checkable, checked, data));
    }
    drop_rows_over_limit(items, items->rowCount() - 1);
    listener_items_changed.fire_event({}, FIRE_EVENT::DIRECT);
}

void GListView::remove(const QString& text, bool all) {
    QStandardItemModel* items = standard_model("GListView::remove - model is not QStandardItemModel");
    if (items == nullptr) {
        return;
    }
    bool removed = false;
    // Walking from the bottom means the first match is the last row, and a removal never shifts a
    // row not yet checked.
    for (int row = items->rowCount() - 1; row >= 0; --row) {
        const QStandardItem* item = items->item(row, 0);
        if (item == nullptr || item->text() != text) {
            continue;
        }
        items->removeRows(row, 1);
        removed = true;
        if (!all) {
            break;
        }
    }
    if (removed) {
        listener_items_changed.fire_event({}, FIRE_EVENT::DIRECT);
    }
}

void GListView::remove_selection() {
    QStandardItemModel* items = standard_model("GListView::remove_selection - model is not QStandardItemModel");
    if (items == nullptr) {
        return;
    }
    QModelIndexList selected = selectionModel()->selectedIndexes();
    // From the bottom up, so the rows still to go keep their numbers.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    int removed = 0;
    int lastRow = -1;
    for (const QModelIndex& index : selected) {
        // Several selected columns of one row remove it once.
        if (!index.isValid() || index.row() == lastRow) {
            continue;
        }
        lastRow = index.row();
        // A row whose removal fails is not counted, so the listener fires only for rows that
        // actually went.
        if (items->removeRows(lastRow, 1)) {
            ++removed;
        }
    }
    if (removed > 0) {
        listener_items_changed.fire_event({}, FIRE_EVENT::DIRECT);
    }
}

void GListView::clear() {
    QStandardItemModel* items = standard_model(nullptr);
    if (items != nullptr && items->rowCount() > 0) {
        // An empty model is left alone, so it is not reset.
        items->clear();
    }
}

void GListView::set_row_limit(int rows) {
    if (rows < 0) {
        vx::pp_error("GListView::set_row_limit - rows < 0: $", rows);
        return;
    }
    // The limit is stored before trimming. The last row is passed as the one to keep, so the first
    // rows go: 15 rows and limit 10 give excess 5, and rows 0 to 4 are removed.
    rowLimit = rows;
    QStandardItemModel* items = standard_model(nullptr);
    if (items != nullptr && drop_rows_over_limit(items, items->rowCount() - 1)) {
        listener_items_changed.fire_event({}, FIRE_EVENT::DIRECT);
    }
}

void GListView::set_row_shown_max(int units) {
    if (units < 0) {
        vx::pp_error("GListView::set_row_shown_max - units < 0: $", units);
        return;
    }
    rowShownMax = units;
    // Uniform sizes are safe only while every row has the delegate's zero width and one line.
    setUniformItemSizes(units > 0);
    // What every row shows, and so its size, may have changed.
    scheduleDelayedItemsLayout();
}

bool GListView::drop_rows_over_limit(QStandardItemModel* items, int keepRow) {
    // With a limit of 0 the excess is never checked against anything, so nothing is dropped.
    const int excess = items->rowCount() - rowLimit;
    if (rowLimit == 0 || excess <= 0) {
        return false;
    }
    // Example: 12 rows, limit 10, excess 2. keepRow 11 removes rows 0 and 1. keepRow 0 removes
    // rows 1 and 2. keepRow 1 with excess 3 first removes row 0, then rows 1 and 2 after it.
    if (keepRow >= excess) {
        items->removeRows(0, excess);
    } else {
        // The kept row stays first, the rows after it make up the rest.
        if (keepRow > 0) {
            items->removeRows(0, keepRow);
        }
        items->removeRows(1, excess - keepRow);
    }
    return true;
}

void GListView::select(Qt::CheckState state) {
    vx::pp("GListView::select");
    QStandardItemModel* items = standard_model(nullptr);
    if (items == nullptr) {
        return;
    }
    // The silence lasts until the function returns, so none of the setCheckState calls below
    // reaches a callback.
    const vx::StopListenerTemporary silence(listener_item_changed);
    for (int row = 0; row < items->rowCount(); ++row) {
        // Only column 0 is checked; an empty cell is skipped.
        if (QStandardItem* item = items->item(row, 0)) {
            item->setCheckState(state);
        }
    }
}

void GListView::select_all(bool on) {
    vx::pp("GListView::select_all");
    select(on ? Qt::Checked : Qt::Unchecked);
}

void GListView::select_none() {
    vx::pp("GListView::select_none");
    select(Qt::Unchecked);
}

QString GListView::string_at(int row) {
    QStandardItemModel* items = standard_model("GListView::string_at - model is not QStandardItemModel");
    if (items == nullptr) {
        return {};
    }
    // The bounds are checked before item(), so an out-of-range row logs its number instead of
    // returning a null item.
    if (row < 0 || row >= items->rowCount()) {
        vx::pp_error("GListView::string_at - index out of range: $", row);
        return {};
    }
    const QStandardItem* item = items->item(row, 0);
    if (item == nullptr) {
        vx::pp_error("GListView::string_at - item is null at index: $", row);
        return {};
    }
    return item->text();
}

QString GListView::shown_text_at(int row) const {
    if (row < 0 || row >= model()->rowCount()) {
        return {};
    }
    // This goes through the same delegate call that painting uses, so the result matches the
    // screen, "…" included, or the full formatted text when the maximum is 0.
    return shownRows->displayText(model()->index(row, 0).data(), locale());
}

QStandardItem* GListView::get_selected_item() const {
    QStandardItemModel* items = standard_model(nullptr);
    const QModelIndex current = currentIndex();
    if (items == nullptr || !current.isValid()) {
        return nullptr;
    }
    // This uses the current index, which can be valid while nothing is selected, so the item may
    // not be part of get_selected_items.
    return items->itemFromIndex(current);
}

std::vector<QStandardItem*> GListView::get_selected_items() const {
    std::vector<QStandardItem*> found;
    QStandardItemModel* items = standard_model(nullptr);
    if (items == nullptr || selectionModel() == nullptr) {
        return found;
    }
    // An index of any column yields its item, so a row selected in several columns appears once
    // per column.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (QStandardItem* item = items->itemFromIndex(index)) {
            found.push_back(item);
        }
    }
    return found;
}

std::vector<QString> GListView::get_string_selection() {
    std::vector<QString> texts;
    // get_selected_items fails silently, so this call is what logs a model of the wrong kind.
    if (standard_model("GListView::get_string_selection - model is not QStandardItemModel") == nullptr) {
        return texts;
    }
    for (const QStandardItem* item : get_selected_items()) {
        texts.push_back(item->text());
    }
    return texts;
}

int GListView::selection_items_count() const {
    // This counts selected indexes, not rows.
    return selectionModel() == nullptr ? 0 : static_cast<int>(selectionModel()->selectedIndexes().size());
}

bool GListView::has_selection_items() const { return selection_items_count() > 0; }

void GListView::scroll_to_end(QAbstractItemView::ScrollHint hint) {
    const int rows = model()->rowCount();
    if (rows > 0) {
        scrollTo(model()->index(rows - 1, 0), hint);
    }
}

void GListView::scroll_to_end_later(QAbstractItemView::ScrollHint hint) {
    // The hint is stored on every call, so the queued scroll uses the last one.
    queuedScrollHint = hint;
    if (scrollToEndQueued) {
        return;
    }
    // Example: three calls in one pass queue one lambda. The second and third calls only replace
    // the hint.
    scrollToEndQueued = true;
    // The view is the context: a view gone by then scrolls no more.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before scrolling, so a call made during the scroll queues a new
            // one.
            scrollToEndQueued = false;
            scroll_to_end(queuedScrollHint);
        },
        Qt::QueuedConnection);
}

void GListView::scroll_to_begin(QAbstractItemView::ScrollHint hint) {
    if (model()->rowCount() > 0) {
        scrollTo(model()->index(0, 0), hint);
    }
}

void GListView::scroll_to(int row, QAbstractItemView::ScrollHint hint) {
    if (row >= 0 && row < model()->rowCount()) {
        scrollTo(model()->index(row, 0), hint);
    }
}

void GListView::set_selection_mode(QAbstractItemView::SelectionMode mode) {
    // Each mode also sets item-wise selection, whatever behaviour was set before.
    setSelectionMode(mode);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void GListView::set_single_selection() { set_selection_mode(QAbstractItemView::SingleSelection); }

void GListView::set_multi_selection() { set_selection_mode(QAbstractItemView::MultiSelection); }

void GListView::set_extended_selection() { set_selection_mode(QAbstractItemView::ExtendedSelection); }

QString GListView::create_style_GListView_normal() {
    return QStringLiteral(
        "QListView::item {  padding: 10px 10px;  min-height: 44px;  color: #202020;  background: #f8f8f8;}"
        "QListView::item:selected {  background: #dbe9f6;}"
        "QListView::indicator {  width: 26px;  height: 26px;}"
        "QScrollBar:vertical {  width: 22px;  background: #eeeeee;  margin: 0px;}"
        "QScrollBar::handle:vertical {  min-height: 40px;  background: #9a9a9a;  border-radius: 6px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical {  height: 0px;}");
}

QString GListView::create_style_GListView_dark() {
    return QStringLiteral(
        "QListView::item {  padding: 10px 10px;  min-height: 44px;  color: #e0e0e0;  background: #2b2b2b;}"
        "QListView::item:selected {  background: #3a4a5a;}"
        "QListView::indicator {  width: 26px;  height: 26px;  background: #dddddd;  border: 2px solid #aaaaaa;"
        "  border-radius: 4px;}"
        "QListView::indicator:checked {  background: #4fa3ff;  border: 2px solid #4fa3ff;}"
        "QScrollBar:vertical {  width: 22px;  background: #1f1f1f;  margin: 0px;}"
        "QScrollBar::handle:vertical {  min-height: 40px;  background: #5a5a5a;  border-radius: 6px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical {  height: 0px;}");
}

// Only 0 picks the light sheet. Any other number, out-of-range ones too, gives the dark sheet.
void GListView::adapt_style(unsigned int theme) {
    if (theme == 0) {
        vx::pp("GListView::adapt_style - NORMAL");
        setStyleSheet(create_style_GListView_normal());
    } else {
        vx::pp("GListView::adapt_style - DARK/GREEN");
        setStyleSheet(create_style_GListView_dark());
    }
}

void GListView::mousePressEvent(QMouseEvent* event) {
    vx::pp_trace("GListView::mousePressEvent");
    // The base runs first, so callbacks see the current index and selection already updated by the
    // press.
    QListView::mousePressEvent(event);
    listener_mouse_press.fire_event(event, FIRE_EVENT::DIRECT);
}

void GListView::mouseReleaseEvent(QMouseEvent* event) {
    vx::pp_trace("GListView::mouseReleaseEvent");
    QListView::mouseReleaseEvent(event);
    listener_mouse_release.fire_event(event, FIRE_EVENT::DIRECT);
}

void GListView::mouseMoveEvent(QMouseEvent* event) {
    vx::pp_trace("GListView::mouseMoveEvent");
    QListView::mouseMoveEvent(event);
    listener_mouse_move.fire_event(event, FIRE_EVENT::DIRECT);
}

void GListView::contextMenuEvent(QContextMenuEvent* event) {
    // The scroll area leaves the event ignored; a callback may accept it.
    QAbstractScrollArea::contextMenuEvent(event);
    vx::pp("GListView::contextMenuEvent");
    // The listener fires after the base has left the event ignored, so a callback that accepts it
    // decides whether it reaches the parent.
    listener_context_menu.fire_event(event, FIRE_EVENT::DIRECT);
}

}  // namespace vx::qt
