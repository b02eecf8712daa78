#pragma once
// The typed-record branch of a variant's basic information: the store hands
// the conversion layer this function during static initialisation, so that
// the layer shows records without knowing the store.

#include <QString>
#include <QVariant>

#include <optional>

namespace vx::convert {

/// The record's own text when the variant holds a vx::store::GType; nothing
/// otherwise.
std::optional<QString> gtype_record_text(const QVariant& value);

}  // namespace vx::convert
