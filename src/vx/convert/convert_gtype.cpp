/*
 * Supplies record text for variant descriptions and registers itself with set_record_text while
 * statics initialise.
 */
#include "vx/convert/convert_gtype.h"

#include "vx/convert/convert.h"
#include "vx/store/GType.h"

namespace vx::convert {

namespace {

// The comma expression lets a namespace-scope initialiser make the call.
[[maybe_unused]] const bool installed = (set_record_text(&gtype_record_text), true);

}  // namespace

std::optional<QString> gtype_record_text(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<vx::store::GType>()) {
        return std::nullopt;
    }
    return value.value<vx::store::GType>().to_string();
}

}  // namespace vx::convert
