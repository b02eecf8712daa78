#pragma once
// The screen the application runs on: the area windows may use, the size
// class of its width and whether it stands upright. All answers come from one
// measurement of the primary screen's available geometry, kept until
// reset_cache.

#include "vx/listener/Listener.h"

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QString>

namespace vx::qt::dim {

constexpr unsigned int UNINITIALIZED = 0;
constexpr unsigned int TINY = 1;
constexpr unsigned int SMALL = 2;
constexpr unsigned int MEDIUM = 3;
constexpr unsigned int LARGE = 4;
constexpr unsigned int XLARGE = 5;

/// The cached available size; never below 300 x 300.
QSize get_size();
void reset_cache();

unsigned int get_dimension();
/// "TINY" .. "XLARGE", "uninitialized" for 0, "UNKNOWN-n" otherwise.
QString to_string(unsigned int dimension);
QString dimension_as_string();
bool is_dimension(unsigned int dimension);
bool is_tiny();
bool is_small();
bool is_medium();
bool is_large();
bool is_xlarge();

/// Vertical when the height is greater than the width (a square lies).
Qt::Orientation get_orientation();
bool is_orient_vert();
bool is_orient_horz();
/// "HORIZONTAL, 1920x1040 => XLARGE".
QString get_info();

/// Reports each geometry change of the primary screen as an orientation.
/// The cached size is measured again first, so that a turned screen is
/// reported, and answered afterwards, as it now stands.
class GOrientationDetector : public QObject {
public:
    GOrientationDetector();
    ~GOrientationDetector() override;

    vx::Listener<Qt::Orientation> listener_orientation;

private:
    void on_geometry_changed(const QRect& rect);

    QPointer<QScreen> screen;
};

}  // namespace vx::qt::dim
