#pragma once
// A dock widget that reports its Qt signals through listeners and logs where
// it docks, what it allows and whether it floats or shows.

#include "vx/listener/Listener.h"
#include "vx/qt/Layouter.h"

#include <QDockWidget>
#include <QFlags>
#include <QString>

namespace vx::qt {

class GDock : public QDockWidget, public Layouter {
    Q_OBJECT

public:
    /// No parent and no window flags: the main window adds it.
    GDock();
    ~GDock() override;

    /// Hands the pass on to the dock's widget when that is a Layouter.
    void do_layout(LayoutEvent& event) override;

    /// "None", "Left", "Right", "Top", "Bottom"; "Unknown" for anything else.
    static QString dock_area_to_string(Qt::DockWidgetArea area);
    /// The set features among Closable, Movable, Floatable joined by "|";
    /// "NoDockWidgetFeatures" when none of them is set.
    static QString features_to_string(QFlags<QDockWidget::DockWidgetFeature> features);

    vx::Listener<QFlags<Qt::DockWidgetArea>> listener_allowed_areas_changed;
    vx::Listener<Qt::DockWidgetArea> listener_dock_location_changed;
    vx::Listener<QFlags<QDockWidget::DockWidgetFeature>> listener_features_changed;
    vx::Listener<bool> listener_top_level_changed;
    vx::Listener<bool> listener_visibility_changed;
};

}  // namespace vx::qt
