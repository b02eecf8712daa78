#include "vx/math/vec_text.h"

#include <locale>
#include <sstream>

namespace vx::math {

namespace {

std::ostringstream classic_output() {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

std::istringstream classic_input(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return in;
}

}  // namespace

std::string to_string(const glm::vec2& v) {
    std::ostringstream out = classic_output();
    out << v.x << ',' << v.y;
    return out.str();
}

std::string to_string(const glm::vec3& v) {
    std::ostringstream out = classic_output();
    out << v.x << ',' << v.y << ',' << v.z;
    return out.str();
}

glm::vec2 from_string(const std::string& text, const glm::vec2& def) {
    std::istringstream in = classic_input(text);
    glm::vec2 v(0.0f);
    char separator = '\0';
    in >> v.x >> separator >> v.y;
    if (in.fail() || separator != ',') {
        return def;
    }
    return v;
}

glm::vec3 from_string(const std::string& text, const glm::vec3& def) {
    std::istringstream in = classic_input(text);
    glm::vec3 v(0.0f);
    char first = '\0';
    char second = '\0';
    in >> v.x >> first >> v.y >> second >> v.z;
    if (in.fail() || first != ',' || second != ',') {
        return def;
    }
    return v;
}

}  // namespace vx::math
