/*
 * Implements the panel: a frame that installs one layout of a GLAYOUT kind through set_layout,
 * then adds, removes, lists and clears that layout's widgets and creates labelled, growable or
 * nested child widgets with the gen helpers. The layout pointer lay is the state the methods
 * share. The stricter methods pass a null lay to nullPointerHandling, and the rest return early,
 * so a panel made with the default constructor needs set_layout before add_widget or get_widgets.
 * do_layout visits the direct items before firing listener_layout. The show, hide and mouse
 * handlers run the base handler first, then fire their listener directly.
 */
#include "vx/qt/GPanel.h"

#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/qt/GFlowLayout.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GComboBox.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/inline/GGui_inline.h"
#include "vx/rnd/rnd.h"
#include "vx/tools/GSettings.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx::qt {

namespace {

constexpr const char* kFile = "vx/qt/GPanel";

// Passes kFile and the caller's line to nullPointerHandling, so a null widget is reported at its
// call site.
void require_widget(const QWidget* widget, int line) {
    if (widget == nullptr) {
        vx::nullPointerHandling(kFile, line, "widget == NULL");
    }
}

// Each kind gets a fresh layout with no parent; FLOW passes -1 for all three GFlowLayout
// arguments. The trailing nullptr covers a value outside the listed kinds, which set_layout treats
// as no layout.
QLayout* create_layout(GLAYOUT kind) {
    switch (kind) {
        case GLAYOUT::VBOX:
            return new QVBoxLayout();
        case GLAYOUT::HBOX:
            return new QHBoxLayout();
        case GLAYOUT::FLOW:
            return new vx::GFlowLayout(-1, -1, -1);
        case GLAYOUT::STACKED:
            return new QStackedLayout();
        case GLAYOUT::GRID:
            return new QGridLayout();
        case GLAYOUT::FORM:
            return new QFormLayout();
    }
    return nullptr;
}

/// Appends, in layout order, what `pick` makes of the widgets of the layout's
/// direct items (null: skipped); returns the size of `out` afterwards.
template <typename T, typename Pick>
std::size_t append_item_widgets(const QLayout* layout, std::vector<T*>& out, Pick pick) {
    // widget() is null for spacer and nested-layout items; both casts map null to null, so such
    // items are skipped.
    for (int i = 0; i < layout->count(); ++i) {
        if (T* hit = pick(layout->itemAt(i)->widget())) {
            out.push_back(hit);
        }
    }
    // This is the total size of out, not the number appended: a vector that already holds 2
    // entries plus 3 hits gives 5.
    return out.size();
}

}  // namespace

// ColorSetter is pointed at this frame before any colour setter can run.
GPanel::GPanel() : QFrame(nullptr) { ColorSetter::widget = this; }

GPanel::GPanel(GLAYOUT kind) : GPanel() { set_layout(kind); }

GPanel::~GPanel() = default;

void GPanel::require_layout(int line) const {
    if (lay == nullptr) {
        vx::nullPointerHandling(kFile, line, "lay == NULL");
    }
}

void GPanel::set_layout(GLAYOUT kind) {
    // This checks Qt's installed layout rather than lay, so a layout installed elsewhere also
    // blocks a second one. After clear_grok deletes lay, Qt clears this, and a new layout can be
    // installed.
    if (layout() != nullptr) {
        // A frame takes one layout for life; the old one stays in charge.
        vx::pp("GPanel::set_layout - has already layout ?, <$>", get_qtype_name(layout()));
        return;
    }
    // glayout is recorded first so that clear_grok rebuilds the same kind.
    glayout = kind;
    QLayout* created = create_layout(kind);
    if (created == nullptr) {
        return;
    }
    lay = created;
    // The frame becomes the layout's parent and deletes it with itself.
    setLayout(lay);
}

QWidget* GPanel::add_widget(QWidget* widget) {
    require_widget(widget, __LINE__);
    require_layout(__LINE__);
    // Adding the same widget twice leaves a single item.
    if (containsWidget(widget)) {
        vx::pp("XPanel::add_widget, w already in container");
        return widget;
    }
    lay->addWidget(widget);
    // setParent is skipped when the panel already parents the widget, because reparenting a widget
    // hides it.
    if (widget->parentWidget() != this) {
        widget->setParent(this);
    }
    return widget;
}

void GPanel::ini() {}

void GPanel::refresh() {}

void GPanel::do_layout(LayoutEvent& event) {
    if (lay == nullptr) {
        return;
    }
    // Only direct items are visited; a nested Layouter handles its own children when its do_layout
    // runs, which gives the depth-first order.
    for (int i = 0; i < lay->count(); ++i) {
        QLayoutItem* item = lay->itemAt(i);
        if (auto* layouter = dynamic_cast<Layouter*>(item != nullptr ? item->widget() : nullptr)) {
            layouter->do_layout(event);
        }
    }
    // Fired after the children, so callbacks see them already laid out.
    listener_layout.fire_event(&event, vx::FIRE_EVENT::DIRECT);
}

void GPanel::remove_widget(QWidget* widget, bool del) {
    require_widget(widget, __LINE__);
    if (lay == nullptr) {
        vx::pp_error("GPanel::remove_widget, lay == nullptr");
        return;
    }
    lay->removeWidget(widget);
    // This runs even when the widget was not in the layout, so it is always detached from its
    // parent. With del false, the widget is left without a parent, and its lifetime is the
    // caller's.
    widget->setParent(nullptr);
    if (del) {
        // Deferred deletion lets code still on the stack, or events already queued, touch the
        // widget safely.
        widget->deleteLater();
    }
}

// indexOf gives -1 for a widget that is not a direct item.
bool GPanel::containsWidget(QWidget* widget) const { return lay != nullptr && lay->indexOf(widget) >= 0; }

std::size_t GPanel::get_widgets(std::vector<QWidget*>& out) {
    require_layout(__LINE__);
    return append_item_widgets(lay, out, [](QWidget* widget) { return widget; });
}

std::size_t GPanel::get_panels(std::vector<GPanel*>& out) {
    require_layout(__LINE__);
    return append_item_widgets(lay, out, [](QWidget* widget) { return qobject_cast<GPanel*>(widget); });
}

std::size_t GPanel::get_layouter(std::vector<Layouter*>& out) {
    require_layout(__LINE__);
    return append_item_widgets(lay, out, [](QWidget* widget) { return dynamic_cast<Layouter*>(widget); });
}

void GPanel::clear() {
    // The widgets are collected first, because removing items while walking lay would shift the
    // indexes.
    std::vector<QWidget*> widgets;
    get_widgets(widgets);
    for (QWidget* widget : widgets) {
        remove_widget(widget, true);
    }
}

void GPanel::clear_grok() {
    if (lay == nullptr) {
        return;
    }
    // A new layout starts with default margins and spacing, so the current ones are saved here and
    // put back afterwards.
    const QMargins margins = lay->contentsMargins();
    const int spacing = lay->spacing();
    clearLayout(lay);
    delete lay;
    // Cleared so that lay does not dangle if create_layout yields no layout.
    lay = nullptr;
    set_layout(glayout);
    if (lay != nullptr) {
        lay->setContentsMargins(margins);
        lay->setSpacing(spacing);
    }
}

void GPanel::clearLayout(QLayout* layout) {
    if (layout == nullptr) {
        return;
    }
    // takeAt(0) shrinks the layout until it returns null. For a nested layout, the item is the
    // layout itself, so the delete below also frees it after its contents are cleared; spacer
    // items are freed the same way.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

GLabel* GPanel::gen_label(const QString& text, int minWidth) {
    GLabel* label = gen<GLabel>(text);
    if (minWidth > 0) {
        label->setMinimumWidth(minWidth);
    }
    return label;
}

GCheckBox* GPanel::gen_checkBox(const QString& text, bool checked, QString toolTip) {
    GCheckBox* box = gen<GCheckBox>(text);
    box->setChecked(checked);
    if (!toolTip.isEmpty()) {
        box->setToolTip(toolTip);
    }
    return box;
}

GButton* GPanel::gen_placeholder(const QString& text, bool growHorizontal, bool growVertical) {
    GButton* button = gen<GButton>(text);
    if (growHorizontal && growVertical) {
        vx::qt::set_growable(button);
    } else if (growHorizontal) {
        vx::qt::set_growable_horizontal(button);
    } else if (growVertical) {
        vx::qt::set_growable_vertical(button);
    }
    // The text is captured by value, so the log line stays valid after the caller's string is
    // gone.
    button->listener_clicked += [text] { vx::pp("GPanel::create_placeholder <<<$>>>", text); };
    return button;
}

QWidget* GPanel::gen_horz_line_str(int height, const QString& colour, const QString& name) {
    GLabel* line = gen<GLabel>(QString());
    // A unique object name makes the "#name" selector below style this label only.
    line->setObjectName(name.isEmpty() ? vx::rnd::next_QString(8, true) : name);
    line->setMaximumHeight(height);
    // For the name "sep", height 2 and colour "#ff0000", this gives "#sep { border: 2px solid
    // #ff0000; background:#ff0000}".
    vx::qt::set_xstyle(line, "#$ { border: $px solid $; background:$}", line->objectName(), height, colour, colour);
    vx::qt::set_growable_horizontal(line);
    return line;
}

QWidget* GPanel::gen_horz_line(int height, const QColor& colour) {
    // HexRgb gives "#rrggbb", so any alpha in the colour is dropped.
    return gen_horz_line_str(height, colour.name(QColor::HexRgb), QString());
}

GComboBox* GPanel::gen_combobox_world_lang() {
    GComboBox* combo = gen<GComboBox>();
    for (const auto& [code, name] : create_vector_world_lang_20()) {
        combo->addItem(QIcon(), code, QVariant());
        // count() - 1 is the index of the item just added, so each code carries its own name as
        // its tool tip.
        combo->setItemData(combo->count() - 1, name, Qt::ToolTipRole);
    }
    return combo;
}

QLabel* GPanel::gen_spacer() { return vx::qt::set_growable(gen<QLabel>()); }

QLabel* GPanel::gen_spacer_vert() { return vx::qt::set_growable_vertical(gen<QLabel>()); }

QLabel* GPanel::gen_spacer_horz() { return vx::qt::set_growable_horizontal(gen<QLabel>()); }

GPanel* GPanel::gen_pan(GLAYOUT kind, int margin) {
    GPanel* panel = gen<GPanel>(kind);
    // The default of -1 keeps the layout's own margins.
    if (margin >= 0) {
        panel->set_margins(margin);
    }
    return panel;
}

GPanel* GPanel::gen_pan_vert(int margin) { return gen_pan(GLAYOUT::VBOX, margin); }

GPanel* GPanel::gen_pan_horz(int margin) { return gen_pan(GLAYOUT::HBOX, margin); }

GPanel* GPanel::gen_pan_flow(int margin) { return gen_pan(GLAYOUT::FLOW, margin); }

GPanel* GPanel::gen_pan_stacked(int margin) { return gen_pan(GLAYOUT::STACKED, margin); }

void GPanel::show_stacked_widget(QWidget* widget) {
    require_widget(widget, __LINE__);
    // qobject_cast gives null for a missing layout or one of another kind, so such panels log an
    // error and change nothing.
    auto* stacked = qobject_cast<QStackedLayout*>(lay);
    if (stacked == nullptr) {
        vx::pp_error("GPanel::show_stacked_widget, NO QStackedLayout");
        return;
    }
    stacked->setCurrentWidget(widget);
}

QWidget* GPanel::current_stacked_widget() const {
    auto* stacked = qobject_cast<QStackedLayout*>(lay);
    if (stacked == nullptr) {
        vx::pp_error("GPanel::current_stacked_widget, NO QStackedLayout");
        return nullptr;
    }
    return stacked->currentWidget();
}

// Null when there is no stacked layout or when the current page is not a GPanel.
GPanel* GPanel::current_stacked_panel() const { return qobject_cast<GPanel*>(current_stacked_widget()); }

GPanel* GPanel::set_margins(const QMargins& margins) {
    // Without a layout the setters do nothing, but they still return this, so calls can be
    // chained.
    if (lay != nullptr) {
        lay->setContentsMargins(margins);
    }
    return this;
}

GPanel* GPanel::set_margins(int margin) { return set_margins(QMargins(margin, margin, margin, margin)); }

QMargins GPanel::get_margins() const { return lay != nullptr ? lay->contentsMargins() : QMargins(); }

GPanel* GPanel::set_spacing(int spacing) {
    if (lay != nullptr) {
        lay->setSpacing(spacing);
    }
    return this;
}

int GPanel::get_spacing() const { return lay != nullptr ? lay->spacing() : 0; }

GPanel* GPanel::set_growable(bool grow) {
    if (grow) {
        vx::qt::set_growable(this);
    }
    return this;
}

GPanel* GPanel::set_growable_horizontal() { return vx::qt::set_growable_horizontal(this); }

GPanel* GPanel::set_growable_vertical() { return vx::qt::set_growable_vertical(this); }

void GPanel::set_sunken_border() {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    setMidLineWidth(1);
}

void GPanel::set_background_color(QColor colour) { set_bg(colour); }

void GPanel::set_visible(bool visible) {
    // If this call shows or hides the panel, showEvent or hideEvent also fires listener_visible,
    // so listeners can get the same value twice.
    setVisible(visible);
    listener_visible.fire_event(visible, vx::FIRE_EVENT::DIRECT);
}

bool GPanel::is_logger_visible() const {
    const GMainWindow* window = get_main_window(this);
    // False when the panel has no main window above it.
    return window != nullptr && window->is_logger_visible();
}

void GPanel::set_tab_title(const QString& title) {
    vx::pp("GPanel::set_tab_title <$>", title);
    // The walk stops at the first tab widget above the panel. If the panel is not that widget's
    // page (indexOf gives -1), no tab is renamed.
    for (QObject* candidate = this; candidate != nullptr; candidate = candidate->parent()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(candidate)) {
            const int index = tabs->indexOf(this);
            if (index >= 0) {
                tabs->setTabText(index, title);
            }
            return;
        }
    }
}

QString GPanel::to_string() const {
    // An object named "main" gives "GPanel@main".
    return objectName().isEmpty() ? QStringLiteral("GPanel") : QStringLiteral("GPanel@") + objectName();
}

void GPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    listener_visible.fire_event(true, vx::FIRE_EVENT::DIRECT);
}

void GPanel::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    listener_visible.fire_event(false, vx::FIRE_EVENT::DIRECT);
}

void GPanel::mousePressEvent(QMouseEvent* e) {
    QWidget::mousePressEvent(e);
    listener_mouse_press.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GPanel::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    listener_mouse_release.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

void GPanel::mouseMoveEvent(QMouseEvent* e) {
    QWidget::mouseMoveEvent(e);
    listener_mouse_move.fire_event(e, vx::FIRE_EVENT::DIRECT);
}

}  // namespace vx::qt
