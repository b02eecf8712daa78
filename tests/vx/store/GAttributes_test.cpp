/*
 * Tests GAttributes, a map from string keys to QVariant values. get returns a value only when the
 * stored type matches exactly; otherwise it returns the caller's default and logs a trace line.
 * Plain records go through set_pod and get_pod as a GType holding a type number and little-endian
 * field bytes. to_stream and from_stream carry the whole map through a QDataStream. A damaged
 * stream stops reading with an error and keeps the entries read before it.
 */
#include "vx/store/GAttributes.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <cstdio>
#include <cstring>
#include <new>

using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_TRACE;
using vx::log::LogConfig;
using vx::store::GAttributes;
using vx::store::GType;

namespace {

class GAttributesTest : public vx::test::LoggedTest {};

// Every field is non-zero, so each one shows in the byte checks.
LogConfig sample_config() {
    LogConfig config;
    config.digits = 4;
    config.logLevel = 1;
    config.logControl = 0x1003FE;
    config.fontSize = 13;
    config.autoScrollHorz = true;
    return config;
}

// Compares field by field, with logControl compared through get().
void expect_same_config(const LogConfig& actual, const LogConfig& expected) {
    EXPECT_EQ(actual.digits, expected.digits);
    EXPECT_EQ(actual.logLevel, expected.logLevel);
    EXPECT_EQ(actual.logControl.get(), expected.logControl.get());
    EXPECT_EQ(actual.fontSize, expected.fontSize);
    EXPECT_EQ(actual.autoScrollHorz, expected.autoScrollHorz);
}

TEST_F(GAttributesTest, ReadsOnlyTheExactStoredType) {
    GAttributes map;
    map.set<int>("count", 5);
    map.set_flag("flag", true);
    map.set<QString>("text", QStringLiteral("true"));
    // A value whose type is known but which holds nothing, as a stored null variant reads back.
    map.set("unset", QVariant(QMetaType::fromType<int>()));

    EXPECT_EQ(map.get<int>("count", -1), 5);
    EXPECT_TRUE(map.is_flag("flag", false));
    EXPECT_EQ(map.get<QString>("text", QString()), QStringLiteral("true"));
    EXPECT_TRUE(log.texts().empty());

    // No conversion between types, however close.
    EXPECT_EQ(map.get<unsigned int>("count", 77u), 77u);
    EXPECT_EQ(map.get<QString>("flag", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_FALSE(map.is_flag("text", false));
    EXPECT_EQ(map.get<bool>("count", false), false);
    EXPECT_EQ(map.get<int>("unset", 8), 8);
    // Exactly one trace line per failed read, while the successful reads above logged nothing.
    EXPECT_EQ(at(LEVEL_TRACE), std::vector<std::string>(5, "GAttributes::get, wrong type"));
}

TEST_F(GAttributesTest, MissingKeyGivesDefaultWithTraceLine) {
    GAttributes map;
    EXPECT_EQ(map.get<int>("nokey", 9), 9);
    EXPECT_EQ(at(LEVEL_TRACE), std::vector<std::string>{"GAttributes::get, 'nokey' not found"});
}

TEST_F(GAttributesTest, SetReplacesAValueOfAnyType) {
    GAttributes map;
    map.set<QString>("k", QStringLiteral("v"));
    // A set replaces the value whatever its earlier type, so one key means size 1.
    map.set_flag("k", false);
    EXPECT_FALSE(map.is_flag("k", true));
    map.set<unsigned int>("k", 3u);
    EXPECT_EQ(map.get<unsigned int>("k", 0u), 3u);
    EXPECT_EQ(map.size(), 1);
}

TEST_F(GAttributesTest, RecordRoundTripsAsTypedBytes) {
    GAttributes map;
    map.set_pod("log", sample_config());

    // The record is stored as a GType tagged 99 for LogConfig. Its data is 20 bytes: five fields
    // of 4 bytes each.
    const GType stored = map.get<GType>("log", GType());
    EXPECT_EQ(stored.id, 99u);
    EXPECT_EQ(stored.data.size(), 20);
    expect_same_config(map.get_pod<LogConfig>("log", LogConfig()), sample_config());
}

TEST_F(GAttributesTest, RecordBytesAreLittleEndianFieldsWithZeroPadding) {
    // A record whose padding holds garbage, as a stack record may.
    alignas(LogConfig) unsigned char buffer[sizeof(LogConfig)];
    // The 0xAA fill survives in the padding bytes after placement new. The expected bytes show
    // zeros there instead: fontSize 13 is written as 0d000000, and the true flag as 01 followed by
    // three zero bytes.
    std::memset(buffer, 0xAA, sizeof buffer);
    auto* config = new (buffer) LogConfig(sample_config());

    GAttributes map;
    map.set_pod("log", *config);
    const QByteArray expected = QByteArray::fromHex("04000000" "01000000" "fe031000" "0d000000" "01000000");
    EXPECT_EQ(map.get<GType>("log", GType()).data.toHex(), expected.toHex());
}

TEST_F(GAttributesTest, RecordReadTakesAnyNonZeroFlagByteAsTrue) {
    // The flag field holds 02 with ff padding; fontSize reads back as 0x0a = 10.
    QByteArray bytes = QByteArray::fromHex("06000000" "03000000" "00000000" "0a000000" "02ffffff");
    GAttributes map;
    map.set("log", GType(99, bytes));

    const LogConfig config = map.get_pod<LogConfig>("log", LogConfig());
    unsigned char flagByte = 0;
    // Copying the raw byte shows the flag was stored as 1, not the 2 read from the bytes.
    std::memcpy(&flagByte, &config.autoScrollHorz, 1);
    EXPECT_EQ(flagByte, 1);
    EXPECT_EQ(config.fontSize, 10u);
}

TEST_F(GAttributesTest, RecordInWrongFormGivesRecordDefaultsNotCallersDefault) {
    const LogConfig callers = sample_config();
    struct Case {
        const char* name;
        QVariant stored;
        bool wrongTypeLine;
    };
    // A value of the wrong type, a GType of 19 or 21 bytes, or one with another type number all
    // give a default-constructed LogConfig, not the caller's. Only the wrong-type case logs the
    // trace line.
    const Case cases[] = {
        {"text", QVariant::fromValue(QStringLiteral("x")), true},
        {"short", QVariant::fromValue(GType(99, QByteArray(19, '\1'))), false},
        {"long", QVariant::fromValue(GType(99, QByteArray(21, '\1'))), false},
        {"other number", QVariant::fromValue(GType(500, QByteArray(20, '\1'))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GAttributes map;
        map.set("log", c.stored);
        expect_same_config(map.get_pod<LogConfig>("log", callers), LogConfig());
        EXPECT_EQ(log.contains(LEVEL_TRACE, "GAttributes::get, wrong type"), c.wrongTypeLine);
    }
}

TEST_F(GAttributesTest, MissingRecordGivesCallersDefault) {
    GAttributes map;
    expect_same_config(map.get_pod<LogConfig>("log", sample_config()), sample_config());
    EXPECT_EQ(at(LEVEL_TRACE), std::vector<std::string>{"GAttributes::get_pod, <<<log>>> not found !"});
}

TEST_F(GAttributesTest, RecordWithoutTypeNumberIsFatal) {
    struct Unregistered {
        int value;
    };
    GAttributes map;
    // The body runs in a child process. It sends the log to stderr there, where EXPECT_EXIT
    // matches the fatal message and exit code 1.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            map.set_pod("x", Unregistered{1});
        },
        ::testing::ExitedWithCode(1), "^GAttributes::set_pod, id == 0\n");
}

TEST_F(GAttributesTest, TextListsEntriesInKeyOrder) {
    GAttributes map;
    // An empty map gives an empty text.
    EXPECT_EQ(map.to_string(), QString());
    map.set_flag("b", true);
    EXPECT_EQ(map.to_string(), QStringLiteral("b={bool, value:\"true\"}"));
    map.set<int>("a", 5);
    map.set<int>("B", 1);
    // Key order compares UTF-16 units, so 'B' (0x42) sorts before 'a' (0x61).
    EXPECT_EQ(map.to_string(), QStringLiteral("B={int, value:\"1\"},a={int, value:\"5\"},b={bool, value:\"true\"}"));
}

TEST_F(GAttributesTest, StreamRoundTripKeepsTypesAndValues) {
    GAttributes map;
    map.set<int>("int", -4);
    map.set<unsigned int>("uint", 4u);
    map.set_flag("flag", true);
    map.set<QString>("text", QStringLiteral("h\u00e9llo"));
    map.set<QByteArray>("bytes", QByteArray("\0\1\2", 3));
    map.set_pod("log", sample_config());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        map.to_stream(out);
    }
    GAttributes read;
    // "stale" must be gone after the read, since the keys below have to equal those written.
    read.set<int>("stale", 1);
    QDataStream in(bytes);
    ASSERT_TRUE(read.from_stream(in));

    // Every value must come back with its original metatype, not only an equal value.
    ASSERT_EQ(read.entries().keys(), map.entries().keys());
    for (const QString& key : map.entries().keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read.entries()[key].metaType(), map.entries()[key].metaType());
    }
    EXPECT_EQ(read.get<int>("int", 0), -4);
    EXPECT_EQ(read.get<unsigned int>("uint", 0u), 4u);
    EXPECT_EQ(read.get<QString>("text", QString()), QStringLiteral("h\u00e9llo"));
    EXPECT_EQ(read.get<QByteArray>("bytes", QByteArray()), QByteArray("\0\1\2", 3));
    expect_same_config(read.get_pod<LogConfig>("log", LogConfig()), sample_config());
}

TEST_F(GAttributesTest, DamagedStreamsStopWithTheirErrorAndKeepWhatWasRead) {
    GAttributes map;
    // An empty stream fails when the entry count is read.
    QDataStream empty(QByteArray{});
    EXPECT_FALSE(map.from_stream(empty));
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"GAttributes::from_stream, read error!"});

    log.clear();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The count promises two entries but only one follows. The first is kept, and reading
        // stops at the key of index 1.
        out << qint32(2) << QStringLiteral("first") << QVariant::fromValue(1);
    }
    QDataStream shortStream(bytes);
    EXPECT_FALSE(map.from_stream(shortStream));
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"GAttributes::from_stream, key read error!, at index:1"});
    EXPECT_EQ(map.get<int>("first", 0), 1);

    log.clear();
    bytes.clear();
    {
        // A value of a user type nobody registered.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The bytes follow QVariant's stream form for a user type: type id, null flag, type name.
        // The name is unknown, so the value is refused.
        out << qint32(1) << QStringLiteral("k") << quint32(QMetaType::User) << qint8(0) << "no::Such";
    }
    QDataStream unknownType(bytes);
    EXPECT_FALSE(map.from_stream(unknownType));
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"GAttributes::from_stream, refused value type:'no::Such'",
                                                          "GAttributes::from_stream, val read error!, at index:0"}));
    // The map still held "first" from the previous read, so size 0 shows each read starts from an
    // empty map.
    EXPECT_EQ(map.size(), 0);
}

}  // namespace
