/*
 * Writes a node tree to text and reads it back. to_qstring writes the magic number and version,
 * then calls to_stream. to_stream writes the attributes, a child count, and each child's name
 * followed by the child's own stream, then the bytes go to base64. from_qstring checks each header
 * part in turn before reading the tree, carrying a depth so nesting stays bounded. Equality and
 * digests walk the same tree in name order.
 */
#include "vx/store/GNode.h"

#include "vx/checksum/GMD5.h"
#include "vx/convert/convert.h"
#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <QIODevice>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace vx::store {

namespace {

// Settings trees are a few levels deep; a damaged or forged text must not be
// able to nest deep enough to exhaust the stack while it is read.
constexpr unsigned int maxDepth = 256;

}  // namespace

// The source is cleared explicitly, so it is left as a valid empty node.
GNode::GNode(GNode&& other) noexcept : GAttributes(std::move(other)), children(std::move(other.children)) {
    other.attributes.clear();
    other.children.clear();
}

GNode& GNode::operator=(GNode&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    attributes = std::move(other.attributes);
    other.attributes.clear();
    // Swapping hands this node's old children to `other`, which keeps them until it is destroyed.
    children.swap(other.children);
    return *this;
}

// std::map::operator[] default-constructs a missing child, so this never fails and the returned
// reference stays valid while the child stays in the map.
GNode& GNode::ensure_node(const QString& name) { return children[name]; }

QString GNode::to_qstring(const GNode& node) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << MAGIC << VERSION;
    node.to_stream(stream);
    return QString::fromLatin1(bytes.toBase64());
}

GNode GNode::from_qstring(const QString& text) {
    GNode result;
    if (text.isEmpty()) {
        vx::pp_warn("from_qstring, empty string");
        return result;
    }
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // An empty result covers an input that yields no bytes at all.
    if (bytes.isEmpty()) {
        vx::pp_error("from_qstring, base64 decode failed");
        return result;
    }
    QDataStream stream(bytes);
    qint32 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok) {
        vx::pp_error("from_qstring, failed to read magic");
        return result;
    }
    if (magic != MAGIC) {
        vx::pp_error("from_qstring, wrong magic:$", static_cast<quint32>(magic));
        return result;
    }
    qint16 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok) {
        vx::pp_error("from_qstring, failed to read version");
        return result;
    }
    if (version != VERSION) {
        vx::pp_error("from_qstring, unsupported version:$", static_cast<quint16>(version));
        return result;
    }
    // Whatever was read before the failure stays in `result` and is returned.
    if (!result.from_stream(stream)) {
        vx::pp_error("from_qstring, node deserialization failed");
        return result;
    }
    if (stream.status() != QDataStream::Ok) {
        vx::pp_warn("from_qstring, stream ended with non-ok status");
    }
    return result;
}

void GNode::to_stream(QDataStream& stream) const {
    GAttributes::to_stream(stream);
    stream << static_cast<qint32>(children.size());
    // std::map iterates in name order, so equal trees always give the same bytes and the same
    // digest.
    for (const auto& [name, child] : children) {
        stream << name;
        child.to_stream(stream);
    }
}

bool GNode::from_stream(QDataStream& stream) { return from_stream(stream, 0); }

bool GNode::from_stream(QDataStream& stream, unsigned int depth) {
    // The result is not checked here. A failure leaves the stream status bad, so the count read in
    // read_keyed_entries fails and returns false.
    GAttributes::from_stream(stream);
    children.clear();
    return read_keyed_entries(stream, [&](const QString& name) {
        GNode child;
        // The root is depth 0, so a child is refused when its parent is at depth 255 (255 + 1 =
        // 256). The corrupt status makes read_keyed_entries return false, and each parent's status
        // check then stops in turn.
        if (depth + 1 >= maxDepth) {
            vx::pp_error("GNode::from_stream, nodes nested deeper than $", maxDepth);
            stream.setStatus(QDataStream::ReadCorruptData);
            return;
        }
        child.from_stream(stream, depth + 1);
        // A child is added only when it was read whole.
        if (stream.status() == QDataStream::Ok) {
            children[name] = std::move(child);
        }
    });
}

void GNode::show(unsigned int indent) const {
    vx::pp(indent, "{$}", to_string());
    for (const auto& [name, child] : children) {
        vx::pp(indent + 2, "{$}", name);
        child.show(indent + 4);
    }
}

// The digest covers the attribute texts and child names only, so equality follows the text form of
// values rather than QVariant comparison.
void GNode::to_md5(vx::checksum::GMD5& md5) const {
    md5.add_string(to_string());
    for (const auto& [name, child] : children) {
        md5.add_string(name);
        child.to_md5(md5);
    }
}

QByteArray GNode::get_md5() const {
    vx::checksum::GMD5 md5;
    to_md5(md5);
    return md5.get_result();
}

QString GNode::get_md5_string(int flags) const { return vx::checksum::GMD5::hash_string(get_md5(), flags); }

bool GNode::equals(const GNode& other) const {
    // Both sides use the same flags, so only the digests decide the result.
    constexpr int flags = vx::checksum::GMD5::UPPER | vx::checksum::GMD5::SPACED;
    return get_md5_string(flags) == other.get_md5_string(flags);
}

QString GNode::to_qstring(const QVariant& value) {
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<GType>()) {
        return value.value<GType>().to_string();
    }
    if (type == QMetaType::fromType<QPoint>()) {
        return vx::str::qprintF("$", value.toPoint());
    }
    if (type == QMetaType::fromType<QPointF>()) {
        return vx::str::qprintF("$", value.toPointF());
    }
    if (type == QMetaType::fromType<QSize>()) {
        return vx::str::qprintF("$", value.toSize());
    }
    if (type == QMetaType::fromType<QSizeF>()) {
        return vx::str::qprintF("$", value.toSizeF());
    }
    if (type == QMetaType::fromType<QRect>()) {
        return vx::str::qprintF("$", value.toRect());
    }
    if (type == QMetaType::fromType<QRectF>()) {
        return vx::str::qprintF("$", value.toRectF());
    }
    if (type == QMetaType::fromType<QByteArray>()) {
        return QString::fromStdString(vx::convert::to_std_string(value.toByteArray(), 10));
    }
    // QVariant::toString gives an empty string for types it cannot convert.
    return value.toString();
}

}  // namespace vx::store
