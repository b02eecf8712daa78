// Values of a settings text: the kinds the program stores read back exactly,
// anything else in a damaged or forged text is refused without being built.

#include "vx/store/GNode.h"
#include "vx/store/stored_value.h"

#include "support/LoggedTest.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

using vx::log::LEVEL_ERROR;
using vx::store::GNode;
using vx::store::GType;

namespace {

// Gets the recorded log and at(level) from LoggedTest.
class StoredValueTest : public vx::test::LoggedTest {};

// Base64 output is pure ASCII, so Latin-1 decoding is exact.
QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

/// A text form whose root holds the int 1 under "a", then under "b" a value
/// whose stream form starts with the type number and the null flag and goes
/// on with `rest`.
QString text_with_value(quint32 typeId, const QByteArray& rest) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The header comes first, then an entry count of 2 and the ordinary entry "a".
        out << GNode::MAGIC << GNode::VERSION;
        out << qint32(2) << QStringLiteral("a") << QVariant::fromValue(1);
        // The "b" value is written by hand as a type number and a null flag of 0, so any type
        // number can be placed before its body.
        out << QStringLiteral("b") << typeId << qint8(0);
        out.writeRawData(rest.constData(), static_cast<int>(rest.size()));
        out << qint32(0);
    }
    return base64(bytes);
}

// These are the error lines, in order, when the value at index 1 ("b") is refused: the reason, the
// attribute read failure, the overall read failure and the node failure.
std::vector<std::string> refused_at_index_1(const std::string& reason) {
    return {reason, "GAttributes::from_stream, val read error!, at index:1", "GAttributes::from_stream, read error!",
            "from_qstring, node deserialization failed"};
}

TEST_F(StoredValueTest, StoredKindsReadBackWithTypeValueAndNullMark) {
    QVariantMap map;
    map.insert("n", 3);
    map.insert("inner", QVariantList{QStringLiteral("x"), QVariantList{true}});
    // The list covers every stored kind, plus an invalid QVariant and typed nulls of int and
    // QString, to check the null mark.
    const QVariant values[] = {
        QVariant::fromValue(true),
        QVariant::fromValue(-7),
        QVariant::fromValue(7u),
        QVariant::fromValue(-(Q_INT64_C(1) << 40)),
        QVariant::fromValue(Q_UINT64_C(1) << 63),
        QVariant::fromValue(2.5),
        QVariant::fromValue(1.25f),
        QVariant::fromValue(QStringLiteral("K\u00e9strun")),
        QVariant::fromValue(QString()),
        QVariant::fromValue(QByteArray("\0\1\xff", 3)),
        QVariant::fromValue(QStringList{"a", "", "c"}),
        QVariant::fromValue(QVariantList{1, QStringLiteral("two"), QVariantList{}}),
        QVariant::fromValue(map),
        QVariant::fromValue(QPoint(-1, 2)),
        QVariant::fromValue(QPointF(0.5, -1.5)),
        QVariant::fromValue(QSize(640, 480)),
        QVariant::fromValue(QSizeF(1.5, 2)),
        QVariant::fromValue(QRect(10, 20, 300, 200)),
        QVariant::fromValue(QRectF(0.5, 1, 2, 3.25)),
        QVariant::fromValue(GType(7, QByteArray("abc"))),
        QVariant(),
        QVariant(QMetaType::fromType<int>()),
        QVariant(QMetaType::fromType<QString>()),
    };
    GNode node;
    for (size_t i = 0; i < std::size(values); ++i) {
        // The keys run from "100" to "122", one per value.
        node.set<QVariant>(QString::number(100 + i), values[i]);
    }
    const QString text = node.to_base_64_string();
    const GNode read = GNode::from_qstring(text);
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
    // Writing the read node again must give the same text byte for byte, so nothing was lost or
    // changed on the way.
    EXPECT_EQ(read.to_base_64_string(), text);
    ASSERT_EQ(read.size(), node.size());
    for (size_t i = 0; i < std::size(values); ++i) {
        const QVariant& value = read.entries()[QString::number(100 + i)];
        SCOPED_TRACE(vx::str::xprintF(0, "$: $", i, values[i]));
        // Type and null mark are checked on their own as well as the value.
        EXPECT_EQ(value.metaType(), values[i].metaType());
        EXPECT_EQ(value.isNull(), values[i].isNull());
        // The GType is compared by its number and bytes.
        if (value.metaType() == QMetaType::fromType<GType>()) {
            EXPECT_EQ(value.value<GType>().id, 7u);
            EXPECT_EQ(value.value<GType>().data, QByteArray("abc"));
        } else {
            EXPECT_EQ(value, values[i]);
        }
    }
}

// The forged texts as they were found: each once crashed, aborted or
// exhausted the program inside Qt's variant reader.
TEST_F(StoredValueTest, ForgedTextsAreReadWithoutBuildingTheirValues) {
    // Each case pairs a base64 text with the exact error lines it must produce.
    struct Case {
        const char* text;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        // A pixmap, which Qt cannot build before the application object exists.
        {"R05PRAABZQAAAAAAAAAAABAB",
         {"GAttributes::from_stream, val read error!, at index:0", "GAttributes::from_stream, read error!",
          "from_qstring, node deserialization failed"}},
        // A font, which crashed when the node was written back.
        {"R05PRAABAAD/AAAAAAAAABAAAAAAAAAAAAAAAAAAAAAGAAAAeDo6ZQAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
         {"GAttributes::from_stream, refused value type:4096", "GAttributes::from_stream, val read error!, at index:0",
          "GAttributes::from_stream, read error!", "from_qstring, node deserialization failed"}},
        // A list claiming 100 million elements, which Qt reserved up front.
        {"R05PRAABAAAAFf////8AAAAJAAYAAAA=",
         {"GAttributes::from_stream, val read error!, at index:0", "GAttributes::from_stream, read error!",
          "from_qstring, node deserialization failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        const GNode node = GNode::from_qstring(QString::fromLatin1(c.text));
        EXPECT_EQ(at(LEVEL_ERROR), c.errors);
        // Each refused text leaves an empty node, which is written back as the fixed empty-node
        // text.
        EXPECT_EQ(node.size(), 0);
        EXPECT_EQ(node.to_base_64_string(), QStringLiteral("R05PRAABAAAAAAAAAAA="));
    }
}

TEST_F(StoredValueTest, ValuesOfOtherKindsAreRefusedAndEarlierEntriesKept) {
    // Hand-written bodies for the font and user-type cases; for a user type the type name follows
    // as a QByteArray, which is what the refusal line quotes.
    QByteArray font;
    {
        QDataStream out(&font, QIODevice::WriteOnly);
        out << QStringLiteral("x::e") << 12.0 << qint32(-1) << qint32(-1);
    }
    QByteArray userType;
    {
        QDataStream out(&userType, QIODevice::WriteOnly);
        out << QByteArray("QKeySequence") << qint32(0);
    }
    struct Case {
        quint32 typeId;
        QByteArray rest;
        std::string reason;
    };
    // The refusal line names the numeric type, such as 4097 for QPixmap or 17 for QUrl, or the
    // name read for a user type.
    const Case cases[] = {
        {QMetaType::QPixmap, QByteArray(8, '\0'), "GAttributes::from_stream, refused value type:4097"},
        {QMetaType::QFont, font, "GAttributes::from_stream, refused value type:4096"},
        {QMetaType::QUrl, QByteArray(4, '\0'), "GAttributes::from_stream, refused value type:17"},
        {QMetaType::QVariantHash, QByteArray(4, '\0'), "GAttributes::from_stream, refused value type:28"},
        {0xDEADBEEF, QByteArray(), "GAttributes::from_stream, refused value type:3735928559"},
        {QMetaType::User, userType, "GAttributes::from_stream, refused value type:'QKeySequence'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        log.clear();
        const GNode node = GNode::from_qstring(text_with_value(c.typeId, c.rest));
        EXPECT_EQ(at(LEVEL_ERROR), refused_at_index_1(c.reason));
        // "a" is read before the refused value, so the node still holds that one entry.
        EXPECT_EQ(node.size(), 1);
        EXPECT_EQ(node.get<int>("a", 0), 1);
    }
}

TEST_F(StoredValueTest, ListsNestedTooDeepAreRefusedWithoutExhaustingTheStack) {
    // Builds the body of a list for `levels` nested lists: each inner level adds its type, null
    // flag and a count of 1, and the innermost element is the int 5.
    const auto nested = [](int levels) {
        QByteArray rest;
        QDataStream out(&rest, QIODevice::WriteOnly);
        out << quint32(1);  // the outermost list's count; its type and null mark come first
        for (int level = 1; level < levels; ++level) {
            out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        }
        out << QVariant::fromValue(5);
        return rest;
    };
    // At 40000 levels, far past maxValueDepth, the reader must stop on depth and log it rather
    // than recurse until the stack runs out.
    const GNode forged = GNode::from_qstring(text_with_value(QMetaType::QVariantList, nested(40000)));
    EXPECT_EQ(at(LEVEL_ERROR),
              refused_at_index_1(vx::str::xprintF(0, "GAttributes::from_stream, values nested deeper than $",
                                                  vx::store::maxValueDepth)));
    EXPECT_EQ(forged.get<int>("a", 0), 1);

    log.clear();
    // Exactly maxValueDepth levels is the deepest nesting that is accepted, with no error.
    const GNode deepest =
        GNode::from_qstring(text_with_value(QMetaType::QVariantList, nested(vx::store::maxValueDepth)));
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
    QVariant value = deepest.entries()["b"];
    // Walks down through maxValueDepth single-element lists to reach the 5.
    for (unsigned int level = 0; level < vx::store::maxValueDepth; ++level) {
        ASSERT_EQ(value.metaType(), QMetaType::fromType<QVariantList>()) << level;
        value = value.toList().value(0);
    }
    EXPECT_EQ(value, QVariant::fromValue(5));
}

}  // namespace
