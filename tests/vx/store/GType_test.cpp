/*
 * Tests GType, a record that pairs a type number with raw bytes. to_string and create look that
 * number up in a format registry and a create registry, and both registries hold exactly 99 (the
 * log configuration) and 500 (a 4x4 matrix). For the cases shown with an unregistered number, or
 * bytes of the wrong size, to_string gives "GType{id:…, size:…}", logs one debug line, and create
 * returns an empty std::any. The tests also pin the QDataStream form, storing a matrix through
 * GAttributes, and how QVariant and the conversion helpers name the type.
 */
#include "vx/store/GType.h"

#include "support/LoggedTest.h"
#include "vx/convert/convert.h"
#include "vx/store/GAttributes.h"
#include "vx/store/GTypeMatrix.h"

#include <QDataStream>
#include <QIODevice>

#include <set>

using vx::log::LEVEL_DEBUG;
using vx::log::LogConfig;
using vx::store::GType;
using vx::store::gtype_traits;

namespace {

// LoggedTest provides the recorded `log` and `at(level)`, which the tests use to check exact log
// lines.
class GTypeTest : public vx::test::LoggedTest {};

// Two fields are set away from their defaults so that a decoded copy can be checked against known
// values.
LogConfig enabled_config() {
    LogConfig config;
    config.logControl = 0x1003FE;
    config.autoScrollHorz = true;
    return config;
}

TEST_F(GTypeTest, RegisteredRecordsShowTheirOwnText) {
    const LogConfig config = enabled_config();
    // The bytes come from the LogConfig traits, so the registered formatter for 99 must decode
    // them back to the same text that LogConfig itself gives.
    const GType logRecord(99, gtype_traits<LogConfig>::to_bytes(config));
    EXPECT_EQ(logRecord.to_string(), config.to_string());

    const GType matrix(500, gtype_traits<glm::mat4>::to_bytes(glm::mat4(2.0f)));
    // The matrix formatter gives a fixed name, not the element values.
    EXPECT_EQ(matrix.to_string(), QStringLiteral("Matrix4"));
    // Successful lookups must record no log line at any level.
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(GTypeTest, UnknownOrMisfitRecordsFallBackToNumberAndSize) {
    struct Case {
        GType record;
        const char* text;
        const char* debugLine;
    };
    // Each case holds a record, its fallback text and the one debug line expected; a default GType
    // has id 0 and no bytes.
    const Case cases[] = {
        {GType(99, QByteArray(12, '\0')), "GType{id:99, size:12}", "GType::to_string - formatter id:99 not found"},
        {GType(7, QByteArray(3, '\0')), "GType{id:7, size:3}", "GType::to_string - formatter id:7 not found"},
        {GType(), "GType{id:0, size:0}", "GType::to_string - formatter id:0 not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing per case means at() sees only the lines from this record's create and
        // to_string.
        log.clear();
        EXPECT_FALSE(c.record.create().has_value());
        EXPECT_EQ(c.record.to_string(), QString::fromLatin1(c.text));
        // Across create and to_string together exactly one debug line is recorded.
        EXPECT_EQ(at(LEVEL_DEBUG), std::vector<std::string>{c.debugLine});
    }
}

TEST_F(GTypeTest, CreateDecodesByTheGivenNumber) {
    const LogConfig config = enabled_config();
    const GType record(99, gtype_traits<LogConfig>::to_bytes(config));
    // Without an argument, create decodes by the record's own number, 99 here.
    const std::any value = record.create();
    ASSERT_NE(std::any_cast<LogConfig>(&value), nullptr);
    EXPECT_EQ(std::any_cast<LogConfig>(value).logControl.get(), 0x1003FEu);
    EXPECT_TRUE(std::any_cast<LogConfig>(value).autoScrollHorz);
    // 20 bytes are no matrix.
    EXPECT_FALSE(record.create(500).has_value());
}

TEST_F(GTypeTest, MatrixRoundTripsThroughAnAttributeMap) {
    glm::mat4 matrix(0.0f);
    // Element i goes to column i/4, row i%4, so column 0 row 1 holds 1.5 and every value is
    // distinct.
    for (int i = 0; i < 16; ++i) {
        matrix[i / 4][i % 4] = static_cast<float>(i) + 0.5f;
    }
    vx::store::GAttributes map;
    map.set_pod("m", matrix);
    // set_pod stores the matrix as a GType; reading it as a GType exposes the raw bytes.
    const QByteArray bytes = map.get<GType>("m", GType()).data;
    // 16 floats of 4 bytes each make 64 bytes.
    ASSERT_EQ(bytes.size(), 64);
    // Column after column, little-endian floats: the second float is column 0, row 1.
    EXPECT_EQ(bytes.mid(4, 4).toHex(), QByteArray("0000c03f"));
    // The identity default would be returned only if the decode failed, so equality proves the
    // round trip.
    EXPECT_EQ(map.get_pod<glm::mat4>("m", glm::mat4(1.0f)), matrix);
}

TEST_F(GTypeTest, StreamFormIsNumberThenByteArray) {
    // Four distinct bytes make the byte order of the number visible in the stream.
    const GType record(0x01020304, QByteArray("abc"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << record;
    }
    // QDataStream writes big-endian: the 4-byte number, then the byte array as a 4-byte length (3)
    // followed by its bytes.
    EXPECT_EQ(bytes.toHex(), QByteArray("01020304" "00000003" "616263"));

    GType read;
    QDataStream in(bytes);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read.id, record.id);
    EXPECT_EQ(read.data, record.data);

    GType truncated;
    // Six bytes hold the number and only half of the length, so the read must run short.
    QDataStream shortStream(bytes.left(6));
    truncated.from_QDataStream(shortStream);
    // A short read shows up in the stream status, not as an exception.
    EXPECT_NE(shortStream.status(), QDataStream::Ok);
}

TEST_F(GTypeTest, RegistriesHoldTheLogConfigurationAndTheMatrixOnce) {
    std::set<quint32> created;
    // Keys go into sets so that the comparison does not depend on registry order; any extra
    // registration fails this test.
    for (const auto& entry : vx::store::create_registry()) {
        created.insert(entry.first);
    }
    std::set<quint32> formatted;
    for (const auto& entry : vx::store::format_registry()) {
        formatted.insert(entry.first);
    }
    EXPECT_EQ(created, (std::set<quint32>{99, 500}));
    EXPECT_EQ(formatted, (std::set<quint32>{99, 500}));
}

TEST_F(GTypeTest, VariantsKnowTheRecordByItsStoredName) {
    // Stored settings find the type by this fully qualified name, so both directions of the lookup
    // are checked.
    EXPECT_STREQ(QMetaType::fromType<GType>().name(), "vx::store::GType");
    EXPECT_EQ(QMetaType::fromName("vx::store::GType"), QMetaType::fromType<GType>());

    const LogConfig config = enabled_config();
    const QVariant value = QVariant::fromValue(GType(99, gtype_traits<LogConfig>::to_bytes(config)));
    // The basic info wraps the type name and GType's own to_string in "{name:(…)}"; the second
    // case shows the fallback text inside the same frame.
    EXPECT_EQ(vx::convert::to_qstring_basic_info(value),
              QStringLiteral("{vx::store::GType:(") + config.to_string() + QStringLiteral(")}"));
    EXPECT_EQ(vx::convert::to_qstring_basic_info(QVariant::fromValue(GType(7, QByteArray(3, 'x')))),
              QStringLiteral("{vx::store::GType:(GType{id:7, size:3})}"));
}

}  // namespace
