#include "vx/str/xprint.h"

#include "vx/str/strtools.h"

namespace vx::str::detail {

void write_value(std::ostream& out, float value) { out << sprintF("%2.2f", static_cast<double>(value)); }

void write_value(std::ostream& out, double value) { out << sprintF("%f", value); }

void write_value(std::ostream& out, const QPoint& p) { out << xprintF(0, "$,$", p.x(), p.y()); }
void write_value(std::ostream& out, const QSize& s) { out << xprintF(0, "$,$", s.width(), s.height()); }
void write_value(std::ostream& out, const QPointF& p) { out << xprintF(0, "$,$", p.x(), p.y()); }

void write_value(std::ostream& out, const QRectF& r) {
    out << xprintF(0, "$,$,$,$", r.x(), r.y(), r.width(), r.height());
}

void write_value(std::ostream& out, const glm::vec2& v) { out << xprintF(0, "$, $", v.x, v.y); }

}  // namespace vx::str::detail

template <>
void vx::obj_to_stream<QRect>(std::ostream& out, const QRect& rect) {
    // QRect's own width and height overflow int for far-apart corners.
    out << vx::str::xprintF(0, "$,$,$,$", rect.x(), rect.y(), qint64(rect.right()) - rect.left() + 1,
                            qint64(rect.bottom()) - rect.top() + 1);
}

template <>
void vx::obj_to_stream<QStringView>(std::ostream& out, const QStringView& text) {
    out << text.toString().toStdString();
}
