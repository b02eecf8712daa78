#pragma once
// The container of all window and dialog content: a frame that owns one
// layout of a GLAYOUT kind and creates, adds and hands back widgets. It
// passes layout events on to its children and reports visibility and mouse
// events through listeners (all fired at once).

#include "vx/listener/Listener.h"
#include "vx/qt/Generator.h"
#include "vx/qt/Layouter.h"
#include "vx/qt/inline/ColorSetter.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QMouseEvent>
#include <QString>

#include <cstddef>
#include <vector>

namespace vx::qt {

class GButton;
class GCheckBox;
class GComboBox;
class GLabel;

class GPanel : public QFrame, public Generator, public Layouter, public ColorSetter {
    Q_OBJECT

public:
    /// A panel without layout (it records VBOX).
    GPanel();
    explicit GPanel(GLAYOUT kind);
    ~GPanel() override;

    QWidget* add_widget(QWidget* widget) override;
    virtual void ini();
    virtual void refresh();
    /// Depth first: children that are Layouters first, then listener_layout.
    void do_layout(LayoutEvent& event) override;

    /// Creates and installs the layout of `kind` on a frame without one.
    void set_layout(GLAYOUT kind);
    bool is_layout(GLAYOUT kind) const { return glayout == kind; }
    GLAYOUT get_layout() const { return glayout; }

    /// Takes the widget out of the layout and its parent; `del` deletes it later.
    void remove_widget(QWidget* widget, bool del);
    bool containsWidget(QWidget* widget) const;
    // These append the direct items' widgets in layout order and return the
    // size of `out` afterwards.
    std::size_t get_widgets(std::vector<QWidget*>& out);
    std::size_t get_panels(std::vector<GPanel*>& out);
    std::size_t get_layouter(std::vector<Layouter*>& out);
    void clear();
    /// A new empty layout of the same kind with the old margins and spacing;
    /// the old widgets go with the next pass of the event loop.
    void clear_grok();
    static void clearLayout(QLayout* layout);

    /// A label; a minimum width above 0 is applied.
    GLabel* gen_label(const QString& text, int minWidth = -1);
    /// A check box in the given state before any callback can be bound.
    GCheckBox* gen_checkBox(const QString& text, bool checked, QString toolTip);
    /// A button that stands in for content still to come and logs its clicks.
    GButton* gen_placeholder(const QString& text, bool growHorizontal, bool growVertical);
    /// An empty label drawn as a line; named by `name` or 8 random letters,
    /// so that its style sheet selects it alone.
    QWidget* gen_horz_line_str(int height, const QString& colour, const QString& name);
    QWidget* gen_horz_line(int height, const QColor& colour);
    /// The 20 languages of a language selection: code as text, name as tool tip.
    GComboBox* gen_combobox_world_lang();

    /// An empty label that grows in both directions (vertically, horizontally).
    QLabel* gen_spacer();
    QLabel* gen_spacer_vert();
    QLabel* gen_spacer_horz();
    // A child panel; a margin of 0 or more sets its four contents margins.
    GPanel* gen_pan_vert(int margin = -1);
    GPanel* gen_pan_horz(int margin = -1);
    GPanel* gen_pan_flow(int margin = -1);
    GPanel* gen_pan_stacked(int margin = -1);

    void show_stacked_widget(QWidget* widget);
    QWidget* current_stacked_widget() const;
    /// The current page when it is a panel.
    GPanel* current_stacked_panel() const;

    GPanel* set_margins(const QMargins& margins);
    GPanel* set_margins(int margin);
    QMargins get_margins() const;
    GPanel* set_spacing(int spacing);
    int get_spacing() const;
    /// true: grows both ways; false changes nothing.
    GPanel* set_growable(bool grow);
    GPanel* set_growable_horizontal();
    GPanel* set_growable_vertical();
    void set_sunken_border();
    void set_background_color(QColor colour);

    /// Shows or hides the panel, then tells listener_visible.
    void set_visible(bool visible);
    /// Whether the log panel of the panel's main window is visible.
    bool is_logger_visible() const;
    /// Names the tab of the nearest tab widget that holds this panel as a page.
    void set_tab_title(const QString& title);
    QString to_string() const;
    bool is_name(const QString& name) const { return objectName() == name; }

    vx::Listener<bool> listener_visible;
    vx::Listener<LayoutEvent*> listener_layout;
    vx::Listener<QMouseEvent*> listener_mouse_press;
    vx::Listener<QMouseEvent*> listener_mouse_release;
    vx::Listener<QMouseEvent*> listener_mouse_move;
    /// Null until a layout is created; the frame owns it once installed.
    QLayout* lay = nullptr;
    GLAYOUT glayout = GLAYOUT::VBOX;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // The base handlers leave the event ignored, so it travels on to the
    // parent panel unless a callback accepts it.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    GPanel* gen_pan(GLAYOUT kind, int margin);
    void require_layout(int line) const;
};

}  // namespace vx::qt
