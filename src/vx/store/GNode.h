#pragma once
// A tree of attribute maps with named children: the unit in which settings
// are kept. Its text form is the base64 of a stream that starts with "GNOD"
// and the format version 1; the settings store keeps nodes as that text.

#include "vx/store/GAttributes.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>

#include <map>

namespace vx::checksum {
class GMD5;
}

namespace vx::store {

class GNode : public GAttributes {
public:
    GNode() = default;
    GNode(GNode&& other) noexcept;
    /// Takes the other's attributes and exchanges the children.
    GNode& operator=(GNode&& other) noexcept;
    ~GNode() = default;

    GNode& operator[](const QString& name) { return ensure_node(name); }
    /// The child of that name, inserted empty first when there is none.
    GNode& ensure_node(const QString& name);

    const std::map<QString, GNode>& get_children() const { return children; }

    static QString to_qstring(const GNode& node);
    QString to_base_64_string() const { return to_qstring(*this); }
    /// A node read from its text form; as much as could be read when the
    /// text is damaged, with the reason logged.
    static GNode from_qstring(const QString& text);
    static GNode from_base_64_string(const QString& text) { return from_qstring(text); }

    /// The node without magic and version.
    void to_stream(QDataStream& stream) const;
    bool from_stream(QDataStream& stream);

    void show(unsigned int indent) const;

    void to_md5(vx::checksum::GMD5& md5) const;
    QByteArray get_md5() const;
    QString get_md5_string(int flags) const;
    /// Compares the digests of the attribute texts and child names.
    bool equals(const GNode& other) const;
    bool operator==(const GNode& other) const { return equals(other); }

    static qsizetype get_base64_length(const GNode& node) { return to_qstring(node).size(); }
    /// Display text of one value.
    static QString to_qstring(const QVariant& value);

    static constexpr qint32 MAGIC = 0x474E4F44;
    static constexpr qint16 VERSION = 1;

private:
    bool from_stream(QDataStream& stream, unsigned int depth);

    std::map<QString, GNode> children;
};

}  // namespace vx::store
