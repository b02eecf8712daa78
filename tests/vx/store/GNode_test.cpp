/*
 * Tests GNode, a tree of nodes that each hold attributes, read and written as in GAttributes, plus
 * children by name. Its text form is base64 of a header followed by the node bytes. As the forged
 * streams show, a node's bytes are an attribute count with key/value pairs, then a child count
 * with a name and a node for each child. Tests cover exact sizes, round trips, and damaged headers
 * and bodies that keep what was read. They also cover the nesting limit, ensure_node, moves,
 * equality, show, and the display text of single values.
 */
#include "vx/store/GNode.h"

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

#include <cstdlib>

using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;
using vx::log::LEVEL_WARN;
using vx::log::LogConfig;
using vx::store::GNode;
using vx::store::GType;

namespace {

class GNodeTest : public vx::test::LoggedTest {};

// Latin-1 is enough, since base64 output is ASCII.
QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

/// The header of a text form followed by the given node bytes.
QByteArray with_header(const QByteArray& node) { return QByteArray("GNOD\0\1", 6) + node; }

TEST_F(GNodeTest, TextFormByteForByte) {
    GNode empty;
    EXPECT_EQ(empty.to_base_64_string(), QStringLiteral("R05PRAABAAAAAAAAAAA="));
    EXPECT_EQ(GNode::get_base64_length(empty), 20);

    GNode withChild;
    withChild.ensure_node("a");
    // An empty node is 14 bytes: 6 of header plus two 4-byte counts. A child named "a" adds 6 for
    // its name (4-byte length plus 2 UTF-16 bytes) and 8 for its own counts, giving 28.
    EXPECT_EQ(QByteArray::fromBase64(withChild.to_base_64_string().toLatin1()).size(), 28);
    EXPECT_EQ(withChild.to_base_64_string(), QStringLiteral("R05PRAABAAAAAAAAAAEAAAACAGEAAAAAAAAAAA=="));

    GNode theme;
    theme.set<unsigned int>("theme", 1u);
    // The key "theme" adds 14 bytes (4 + 10). The unsigned value adds 9 as a QVariant (4 for the
    // type, 1 null flag, 4 of value): 14 + 14 + 9 = 37.
    EXPECT_EQ(QByteArray::fromBase64(theme.to_base_64_string().toLatin1()).size(), 37);
    EXPECT_EQ(GNode::to_qstring(theme), QStringLiteral("R05PRAABAAAAAQAAAAoAdABoAGUAbQBlAAAAAwAAAAABAAAAAA=="));
}

TEST_F(GNodeTest, TreeRoundTripsThroughItsText) {
    LogConfig config;
    config.logControl = 0x1003FE;
    config.autoScrollHorz = true;

    GNode root;
    root.set<unsigned int>("theme", 2u);
    root.set<QByteArray>("geometry", QByteArray("\x01\x00\xff", 3));
    GNode& window = root["Window"];
    window.set_pod("log", config);
    window.set<QString>("title", QStringLiteral("K\u00e9strun"));
    window["inner"].set_flag("on", true);
    root["empty"];

    // Reading the text back must reproduce the same text, including the zero byte, the non-ASCII
    // title, the record and the empty child.
    const GNode read = GNode::from_qstring(root.to_base_64_string());
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(read.to_base_64_string(), root.to_base_64_string());
    EXPECT_EQ(read.get<unsigned int>("theme", 0u), 2u);
    EXPECT_EQ(read.get<QByteArray>("geometry", QByteArray()), QByteArray("\x01\x00\xff", 3));
    // Two children at the root, "Window" and "empty"; "inner" hangs under "Window".
    ASSERT_EQ(read.get_children().size(), 2u);
    const GNode& readWindow = read.get_children().at("Window");
    EXPECT_EQ(readWindow.get<QString>("title", QString()), QStringLiteral("K\u00e9strun"));
    EXPECT_TRUE(readWindow.get_pod<LogConfig>("log", LogConfig()).autoScrollHorz);
    EXPECT_TRUE(readWindow.get_children().at("inner").is_flag("on", false));
}

TEST_F(GNodeTest, DamagedHeadersGiveAnEmptyNodeAndTheirReason) {
    struct Case {
        QString text;
        vx::log::LOG_LEVEL level;
        std::string line;
    };
    // Each damage stops at the first step that fails and leaves an empty node. Only the empty
    // string is a warning rather than an error.
    const Case cases[] = {
        {QString(), LEVEL_WARN, "from_qstring, empty string"},
        {QStringLiteral("!!!!"), LEVEL_ERROR, "from_qstring, base64 decode failed"},
        {base64("GN"), LEVEL_ERROR, "from_qstring, failed to read magic"},
        {base64("ABCD"), LEVEL_ERROR, "from_qstring, wrong magic:1094861636"},
        {base64("GNOD"), LEVEL_ERROR, "from_qstring, failed to read version"},
        {base64(QByteArray("GNOD\0\2", 6)), LEVEL_ERROR, "from_qstring, unsupported version:2"},
        {base64(QByteArray("GNOD\xff\xff", 6)), LEVEL_ERROR, "from_qstring, unsupported version:65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.clear();
        const GNode node = GNode::from_qstring(c.text);
        EXPECT_EQ(node.size(), 0);
        EXPECT_TRUE(node.get_children().empty());
        // Exactly one log line per case: no follow-on errors.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.level, c.line));
    }
}

TEST_F(GNodeTest, DamagedAttributesKeepWhatWasRead) {
    QByteArray node;
    {
        QDataStream out(&node, QIODevice::WriteOnly);
        // The count promises two attributes but only one follows; the one read is kept.
        out << qint32(2) << QStringLiteral("first") << QVariant::fromValue(7);
    }
    const GNode read = GNode::from_qstring(base64(with_header(node)));
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"GAttributes::from_stream, key read error!, at index:1",
                                                               "GAttributes::from_stream, read error!",
                                                               "from_qstring, node deserialization failed"}));
    EXPECT_EQ(read.get<int>("first", 0), 7);
}

TEST_F(GNodeTest, DamagedChildKeepsEarlierChildren) {
    QByteArray node;
    {
        QDataStream out(&node, QIODevice::WriteOnly);
        out << qint32(1) << QStringLiteral("k") << QVariant::fromValue(QStringLiteral("v"));
        out << qint32(2) << QStringLiteral("a") << qint32(0) << qint32(0);
        out << QStringLiteral("b") << qint32(1);  // child b ends inside its attributes
    }
    const GNode read = GNode::from_qstring(base64(with_header(node)));
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"GAttributes::from_stream, key read error!, at index:0",
                                                               "GAttributes::from_stream, read error!",
                                                               "GAttributes::from_stream, val read error!, at index:1",
                                                               "from_qstring, node deserialization failed"}));
    EXPECT_EQ(read.get<QString>("k", QString()), QStringLiteral("v"));
    // Child "a" was complete and is kept, while the damaged "b" is dropped.
    ASSERT_EQ(read.get_children().size(), 1u);
    EXPECT_EQ(read.get_children().count("a"), 1u);
}

TEST_F(GNodeTest, ForgedDeepNestingIsRefusedWithoutCrashing) {
    QByteArray node;
    {
        QDataStream out(&node, QIODevice::WriteOnly);
        // Each level is a node with no attributes and one child "a", and the chain ends in an
        // empty node 100000 levels down.
        for (int level = 0; level < 100000; ++level) {
            out << qint32(0) << qint32(1) << QStringLiteral("a");
        }
        out << qint32(0) << qint32(0);
    }
    const GNode read = GNode::from_qstring(base64(with_header(node)));
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "GNode::from_stream, nodes nested deeper than 256"));
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "from_qstring, node deserialization failed"));
    // Unlike the other damages, nothing of the refused chain is kept at the root.
    EXPECT_TRUE(read.get_children().empty());

    // Nesting within the limit reads back whole.
    GNode deep;
    GNode* cursor = &deep;
    // 200 levels stay under the limit of 256 and must round-trip unchanged.
    for (int level = 0; level < 200; ++level) {
        cursor = &cursor->ensure_node("a");
    }
    cursor->set<int>("leaf", 1);
    log.clear();
    EXPECT_EQ(GNode::from_qstring(deep.to_base_64_string()).to_base_64_string(), deep.to_base_64_string());
    EXPECT_TRUE(at(LEVEL_ERROR).empty());
}

TEST_F(GNodeTest, EnsureNodeAddsOnlyMissingChildren) {
    GNode root;
    root.ensure_node("a").set<int>("x", 1);
    const QString before = root.to_base_64_string();
    // ensure_node returns the existing child with its attributes untouched. The text stays the
    // same until operator[] adds "b".
    EXPECT_EQ(root.ensure_node("a").get<int>("x", 0), 1);
    EXPECT_EQ(root.to_base_64_string(), before);
    root["b"];
    EXPECT_NE(root.to_base_64_string(), before);
    EXPECT_EQ(root.get_children().size(), 2u);
}

TEST_F(GNodeTest, MoveTakesAttributesAndExchangesChildren) {
    GNode source;
    source.set<int>("s", 1);
    source["fromSource"];
    GNode target;
    target.set<int>("t", 2);
    target["fromTarget"];

    // Move assignment replaces the target's attributes with the source's, but swaps the two child
    // maps.
    target = std::move(source);
    EXPECT_EQ(target.get<int>("s", 0), 1);
    EXPECT_FALSE(target.contains("t"));
    EXPECT_EQ(target.get_children().count("fromSource"), 1u);
    EXPECT_EQ(source.size(), 0);
    // The source is left without attributes but holding the target's former child.
    EXPECT_EQ(source.get_children().count("fromTarget"), 1u);

    // Move construction leaves the moved-from node with neither attributes nor children.
    GNode moved(std::move(target));
    EXPECT_EQ(moved.get<int>("s", 0), 1);
    EXPECT_EQ(target.size(), 0);
    EXPECT_TRUE(target.get_children().empty());
}

TEST_F(GNodeTest, EqualityComparesAttributeTextsAndNames) {
    const auto make = [](const QByteArray& bytes, int number, const QString& text, const QString& key,
                         const QString& child) {
        GNode node;
        node.set<QByteArray>("bytes", bytes);
        node.set<int>("number", number);
        node.set<QString>(key, text);
        node[child].set_flag("f", true);
        return node;
    };
    const GNode base = make("abc", 1, "t", "text", "c");
    EXPECT_TRUE(base.equals(make("xyz", 1, "t", "text", "c")));  // bytes show only their length
    EXPECT_FALSE(base == make("abcd", 1, "t", "text", "c"));
    EXPECT_FALSE(base == make("abc", 2, "t", "text", "c"));
    EXPECT_FALSE(base == make("abc", 1, "u", "text", "c"));
    EXPECT_FALSE(base == make("abc", 1, "t", "other", "c"));
    EXPECT_FALSE(base == make("abc", 1, "t", "text", "d"));
    // get_md5 gives a 16-byte digest.
    EXPECT_EQ(base.get_md5().size(), 16);
    EXPECT_EQ(base.get_md5_string(6).size(), 47);
}

TEST_F(GNodeTest, ShowDumpsTheTreeIndented) {
    GNode root;
    root.set<int>("n", 5);
    root["a"].set_flag("f", true);
    // One debug line per node: its attributes in braces, with children indented two spaces per
    // level.
    root.show(0);
    EXPECT_EQ(at(LEVEL_DEBUG), (std::vector<std::string>{"{n={int, value:\"5\"}}", "  {a}",
                                                               "    {f={bool, value:\"true\"}}"}));
}

TEST_F(GNodeTest, DisplayTextOfOneValue) {
    LogConfig config;
    QByteArray twelve;
    for (char i = 1; i <= 12; ++i) {
        twelve.append(i);
    }
    struct Case {
        QVariant value;
        QString text;
    };
    // QSizeF has no display form and shows its type name after a marker. A byte array shows its
    // size and its first and last five bytes.
    const Case cases[] = {
        {QVariant::fromValue(GType(99, vx::store::gtype_traits<LogConfig>::to_bytes(config))), config.to_string()},
        {QVariant::fromValue(QPoint(-3, 4)), "-3,4"},
        {QVariant::fromValue(QPointF(1, 2)), "1.000000,2.000000"},
        {QVariant::fromValue(QSize(2, 3)), "2,3"},
        {QVariant::fromValue(QSizeF(2, 3)), "PP-TYPE?-'6QSizeF'"},
        {QVariant::fromValue(QRect(10, 20, 300, 200)), "10,20,300,200"},
        {QVariant::fromValue(QRectF(1, 2, 3, 4.5)), "1.000000,2.000000,3.000000,4.500000"},
        {QVariant::fromValue(twelve), "[12] = {1, 2, 3, 4, 5, ...,8, 9, 10, 11, 12}"},
        {QVariant::fromValue(5), "5"},
        {QVariant::fromValue(QStringLiteral("abc")), "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GNode::to_qstring(c.value), c.text);
    }
}

// EXPECT_EXIT runs the read in a child process. The child exits 0 only when the record's fields
// come back as stored, so a read that fails on the type name shows as exit code 2.
TEST_F(GNodeTest, StoredRecordReadsBeforeAnythingElseTouchesItsType) {
    // A node holding a log configuration under "log", as the settings keep it: the value names its type
    // "vx::store::GType", which Qt has to know by that name before the first node is read.
    static const char* const stored =
        "R05PRAABAAAAAQAAAAYAbABvAGcAAQAAAAAAABF2eDo6c3RvcmU6OkdUeXBlAAAAAGMAAAAUBgAAAAMAAAD+AxAACgAAAAEAAAAAAAAA";
    // A fresh process, in which nothing has used the type yet.
    EXPECT_EXIT(
        {
            const LogConfig config =
                GNode::from_qstring(QString::fromLatin1(stored)).get_pod<LogConfig>("log", LogConfig());
            std::exit(config.logControl.get() == 0x1003FEu && config.autoScrollHorz ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
