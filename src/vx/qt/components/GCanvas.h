#pragma once
// The widget a game draws its field on. On every paint it hands draw() a
// painter context whose transform maps the chosen logical coordinate system
// onto the widget's pixels, and it converts mouse positions into the same
// system, so input and drawing agree.

#include "vx/math/Rect.h"
#include "vx/math/ViewPort.h"
#include "vx/qt/components/GPC.h"
#include "vx/qt/components/GWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QString>

#include <glm/vec2.hpp>

#include <optional>
#include <string>

namespace vx::qt {

namespace coord_system {

/// Numbers above 3 can be stored; every operation then reports an unknown system.
enum Type : unsigned int {
    SCREEN = 0,     ///< widget pixels, origin top left, y down
    CARTESIAN = 1,  ///< fixed view size centred and fitted with one scale, y up
    NDC = 2,        ///< the square -1..1 fitted to the shorter side, y up
    UV = 3,         ///< 0..1 across each side, origin top left, y down
};

/// "SCREEN", "CARTESIAN", "NDC", "UV"; "COORDINATE_SYSTEM:<n>" for any other number.
std::string to_string(unsigned int type);

}  // namespace coord_system

class GCanvas : public GWidget {
    Q_OBJECT

public:
    /// Without parent: a panel adopts it when it adds it. A derived class
    /// chooses its system first, then its view size.
    GCanvas();
    ~GCanvas() override;

    /// Repaints when the system changes.
    void set_coord_system(coord_system::Type type);
    coord_system::Type get_coord_system() const { return coord; }
    bool is_coord_SCREEN() const { return coord == coord_system::SCREEN; }
    bool is_coord_CARTESIAN() const { return coord == coord_system::CARTESIAN; }
    bool is_coord_NDC() const { return coord == coord_system::NDC; }
    bool is_coord_UV() const { return coord == coord_system::UV; }

    /// The logical size of the Cartesian view; refused (with an error line)
    /// when not positive or while another system is chosen.
    void set_view_size(float w, float h);

    /// While on, drawing is clipped to the view rectangle.
    void set_clip_enabled(bool on) { clip_enabled = on; }
    bool is_clip_enabled() const { return clip_enabled; }

    /// The logical rectangle a paint area of vp's size shows; (x, y) is its
    /// corner with the smallest coordinates.
    vx::math::Rect get_view_rect(const vx::math::ViewPort& vp) const;
    /// Gives the context's painter the transform of the current system.
    void setup_transform(GPC& gpc, const vx::math::ViewPort& vp) const;

    /// Widget pixel position to logical coordinates; (0, 0) on an empty widget.
    glm::vec2 convert_to_coord_system(const glm::vec2& pixel) const;
    /// Logical coordinates to widget pixel position.
    glm::vec2 convert_from_coord_system(const glm::vec2& logical) const;
    /// The logical position of the whole pixel nearest to the event's position.
    glm::vec2 pos_from_mouse_event(const QMouseEvent* e) const;
    /// The vx::math::QUADRANT code of a logical point.
    unsigned int quadrant_from_point(const glm::vec2& p) const;
    /// The painter's line height in logical units.
    float line_height_logical(const GPC& gpc) const;
    /// Upright text at a logical position, drawn in widget pixels, at
    /// `pointSize` when above 0.
    void draw_string_screen(GPC& gpc, const glm::vec2& pos, const QString& text, int pointSize) const;

    /// Draws the content; `view` is get_view_rect of the widget's size. The
    /// default draws nothing.
    virtual void draw(GPC& gpc, const vx::math::Rect& view);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    /// Logical units to pixels of the current system for a W x H area.
    float scale_for(float w, float h) const;
    /// What a conversion gives without mapping: the point itself on the
    /// screen; the origin for an unknown system (logging `unknownLine`), an
    /// empty widget or, in CARTESIAN, a view that is not positive. Nothing
    /// when the point is to be mapped.
    std::optional<glm::vec2> unmapped(const glm::vec2& p, const char* unknownLine) const;

    coord_system::Type coord = coord_system::SCREEN;
    float view_width = 1.0f;
    float view_height = 1.0f;
    bool clip_enabled = true;
};

}  // namespace vx::qt
