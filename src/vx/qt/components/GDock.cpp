/*
 * Forwards every QDockWidget signal to a matching listener fired directly. All of them except
 * allowed-area changes are logged too, using the two text helpers. Layout passes go on to the
 * dock's content.
 */
#include "vx/qt/components/GDock.h"

#include "vx/log/pp.h"

#include <QStringList>

namespace vx::qt {

GDock::GDock() : QDockWidget(nullptr, Qt::WindowFlags()) {
    connect(this, &QDockWidget::allowedAreasChanged, this, [this](Qt::DockWidgetAreas areas) {
        listener_allowed_areas_changed.fire_event(areas, FIRE_EVENT::DIRECT);
    });
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        listener_dock_location_changed.fire_event(area, FIRE_EVENT::DIRECT);
        vx::pp("dockLocationChanged: $", dock_area_to_string(area));
    });
    connect(this, &QDockWidget::featuresChanged, this, [this](QDockWidget::DockWidgetFeatures features) {
        vx::pp("featuresChanged: $", features_to_string(features));
        // Feature changes are logged before the listener fires. The other logged signals fire
        // first and log afterwards.
        listener_features_changed.fire_event(features, FIRE_EVENT::DIRECT);
    });
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool topLevel) {
        listener_top_level_changed.fire_event(topLevel, FIRE_EVENT::DIRECT);
        vx::pp("topLevelChanged: $", topLevel);
    });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        listener_visibility_changed.fire_event(visible, FIRE_EVENT::DIRECT);
        vx::pp("visibilityChanged: $", visible);
    });
}

GDock::~GDock() = default;

void GDock::do_layout(LayoutEvent& event) {
    // dynamic_cast gives null both without a content widget and for one that is not a Layouter, so
    // the pass then simply ends here.
    if (auto* content = dynamic_cast<Layouter*>(widget())) {
        content->do_layout(event);
    }
}

QString GDock::dock_area_to_string(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::NoDockWidgetArea:
        return QStringLiteral("None");
    case Qt::LeftDockWidgetArea:
        return QStringLiteral("Left");
    case Qt::RightDockWidgetArea:
        return QStringLiteral("Right");
    case Qt::TopDockWidgetArea:
        return QStringLiteral("Top");
    case Qt::BottomDockWidgetArea:
        return QStringLiteral("Bottom");
    // Catches any value not named above, such as Qt::AllDockWidgetAreas.
    default:
        return QStringLiteral("Unknown");
    }
}

// Flags are tested in a fixed order; Closable plus Floatable gives "Closable|Floatable". Other
// flags, such as the vertical title bar, are not named. A set holding only those reads
// "NoDockWidgetFeatures".
QString GDock::features_to_string(QFlags<QDockWidget::DockWidgetFeature> features) {
    QStringList names;
    if (features.testFlag(QDockWidget::DockWidgetClosable)) {
        names << QStringLiteral("Closable");
    }
    if (features.testFlag(QDockWidget::DockWidgetMovable)) {
        names << QStringLiteral("Movable");
    }
    if (features.testFlag(QDockWidget::DockWidgetFloatable)) {
        names << QStringLiteral("Floatable");
    }
    return names.isEmpty() ? QStringLiteral("NoDockWidgetFeatures") : names.join(QLatin1Char('|'));
}

}  // namespace vx::qt
