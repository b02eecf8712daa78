// The conversions from text to values: points, sizes, rectangles, flags and
// the vector texts of play messages, and the number and byte helpers fed
// from the input's bytes. A value read from a text must write a text that
// reads back to the same value.

#include "fuzz_support.h"

#include "vx/convert/convert.h"
#include "vx/math/vec_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace vx::convert;

namespace {

template <typename T>
void must_read_back(const T& value, T (*from_string)(const QString&, const T&), const T& def) {
    if (value != def && from_string(to_string(value), def) != value) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = vx::fuzz::bytes_of(data, size);
    const QString text = QString::fromUtf8(bytes);

    const QPoint point = QPoint_from_string(text, QPoint(-7, -7));
    must_read_back(point, &QPoint_from_string, QPoint(-7, -7));
    const QSize sizeRead = QSize_from_string(text, QSize(-7, -7));
    must_read_back(sizeRead, &QSize_from_string, QSize(-7, -7));
    const QRect rect = QRect_from_string(text, QRect(-7, -7, 7, 7));
    must_read_back(rect, &QRect_from_string, QRect(-7, -7, 7, 7));
    (void)bool_from_string(text, false);
    (void)to_string(to_std_string(text));

    const std::string utf8 = bytes.toStdString();
    (void)vx::math::to_string(vx::math::from_string(utf8, glm::vec2(0.0f)));
    (void)vx::math::to_string(vx::math::from_string(utf8, glm::vec3(0.0f)));

    (void)to_std_string(bytes, size > 0 ? data[0] : 0u);
    if (size >= sizeof(double)) {
        double number = 0;
        std::memcpy(&number, data, sizeof number);
        (void)to_int(number);
    }
    if (size >= sizeof(int)) {
        int degrees = 0;
        std::memcpy(&degrees, data, sizeof degrees);
        (void)get_compass_degrees(degrees);
    }
    return 0;
}
