#pragma once
// The ball and the paddles of the first play field: plain records that the
// field moves and draws; and the frame count the early fields report.
#include "vx/listener/Listener.h"
#include "vx/math/Rect.h"
#include "vx/qt/components/GPC.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <cstdint>

namespace kestrun::v1 {

struct Ball {
    glm::vec2 pos{0.0f, 0.0f};
    /// Unit direction.
    glm::vec2 dir = glm::normalize(glm::vec2(4.0f, 1.0f));
    /// Field units per second.
    float velocity = 0.0f;
    /// Side of the square.
    float size = 10.0f;

    vx::math::Rect rect() const { return {pos.x - size * 0.5f, pos.y - size * 0.5f, size, size}; }
    void draw(vx::qt::GPC& gpc) const;
};

struct Paddle {
    glm::vec2 pos{0.0f, 0.0f};
    glm::vec2 size{10.0f, 80.0f};
    /// Ball hits in the current rally.
    std::int32_t hits = 0;

    vx::math::Rect rect() const { return {pos.x - size.x * 0.5f, pos.y - size.y * 0.5f, size.x, size.y}; }
    void draw(vx::qt::GPC& gpc) const;
};

/// Counts one painted frame. A second after `msFpsMark` the count is logged,
/// reported to `listener` and started again; the first frame, or a mark in
/// the future (the wall clock stepped back), sets the mark.
void count_frame(std::uint64_t& msFpsMark, std::uint32_t& countFrames, vx::Listener<unsigned int>& listener);

}  // namespace kestrun::v1
