/*
 * Checks the network message classes end to end: the JSON keys and key types each kind writes,
 * that create_from_json picks the right subclass and keeps every value, how missing or mistyped
 * keys are read, the one-line text forms, the type and address predicates, and the chat member
 * list and flag helpers. A kind table, built once, pairs each type name with a factory and its
 * expected key set, and the wire tests walk it. The log tests derive from a recording fixture,
 * clear or read its lines, and compare those kept at one level.
 */
#include "vx/net/GAbstractMessage.h"
#include "vx/net/GAdmin.h"
#include "vx/net/GErrorMsg.h"
#include "vx/net/GKeepAlive.h"
#include "vx/net/GLogin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/GWebSocket.h"
#include "vx/net/PlayMessage.h"
#include "vx/net/json_dump.h"

#include "support/LoggedTest.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <map>
#include <memory>

using namespace vx::net;
using vx::log::LEVEL_DEBUG;
using vx::log::LEVEL_ERROR;

namespace {

// Text that is not a JSON object yields an empty object, so a malformed case string here would
// silently test {}.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Starts from an empty object so the comparison sees only the keys the message itself adds through
// to_json.
QJsonObject written(const GAbstractMessage& message) {
    QJsonObject obj;
    message.to_json(obj);
    return obj;
}

using Keys = std::map<QString, QJsonValue::Type>;

// Keys every kind writes, each mapped to the JSON type it must have; ident is Double because Qt
// keeps every JSON number as a double.
const Keys kEnvelope = {{"type", QJsonValue::String},
                        {"subType", QJsonValue::String},
                        {"from", QJsonValue::String},
                        {"to", QJsonValue::String},
                        {"ident", QJsonValue::Double}};

// The base set is taken by value, so kEnvelope stays unchanged for every kind; insert keeps an
// entry whose key already exists, so extra cannot retype an envelope key.
Keys with(Keys keys, const Keys& extra) {
    keys.insert(extra.begin(), extra.end());
    return keys;
}

// One row of the kind table: the type name the object must report, a factory for a
// default-constructed instance, and the exact key set it must write.
struct Kind {
    const char* type;
    std::function<std::unique_ptr<GAbstractMessage>()> make;
    Keys keys;
};

// Built once on first call; payload is expected as Null because the test requires a
// default-constructed payload to be written as JSON null, and PING and BRELK add nothing to the
// envelope.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"CHAT", [] { return std::make_unique<GMessage>(); },
         with(kEnvelope, {{"text", QJsonValue::String}, {"extraData", QJsonValue::String}})},
        {"LOGIN", [] { return std::make_unique<GLogin>(); }, with(kEnvelope, {{"pw", QJsonValue::String}})},
        {"PLAY", [] { return std::make_unique<GPlay>(); },
         with(kEnvelope, {{"game", QJsonValue::String}, {"payload", QJsonValue::Null}})},
        {"ADMIN", [] { return std::make_unique<GAdmin>(); },
         with(kEnvelope, {{"cmd", QJsonValue::String}, {"payload", QJsonValue::Null}})},
        {"ERROR", [] { return std::make_unique<GErrorMsg>(); },
         with(kEnvelope, {{"code", QJsonValue::Double}, {"text", QJsonValue::String}})},
        {"PING", [] { return std::make_unique<GPing>(); }, kEnvelope},
        {"BRELK", [] { return std::make_unique<GBrelk>(); }, kEnvelope},
    };
    return all;
}

// The base class as no message of the system uses it, for its own text form.
struct PlainMessage : GAbstractMessage {
    // Gives the bare base class a type name of its own, RAW, so its to_string can be checked with
    // no subclass additions.
    PlainMessage() : GAbstractMessage(QStringLiteral("RAW")) {}
};

}  // namespace

// A missing, extra or retyped key fails the exact map comparison; only LOGIN carries a default
// subType, login, and every other kind writes an empty one.
TEST(MessageWire, EveryKindWritesExactlyItsKeysWithTheirJsonTypes) {
    for (const Kind& kind : kinds()) {
        const std::unique_ptr<GAbstractMessage> message = kind.make();
        EXPECT_EQ(message->type, kind.type);
        const QJsonObject obj = written(*message);
        Keys actual;
        // Rebuilds the key to type map from what was written so it can be compared with the table
        // as a whole.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            actual[it.key()] = it.value().type();
        }
        EXPECT_EQ(actual, kind.keys) << kind.type;
        EXPECT_EQ(obj.value("type").toString(), kind.type);
        EXPECT_EQ(obj.value("subType").toString(), QString(kind.type == QString("LOGIN") ? "login" : ""));
    }
}

// Round trip: each message is written, decoded, and must come back as the same dynamic class
// writing the identical object, so a field lost in from_json or to_json shows as a mismatch.
TEST(MessageWire, DecodingPicksTheClassAndKeepsEveryValue) {
    GMessage chat;
    chat.subType = "text";
    chat.from = "group1:Ulvar";
    chat.to = "#";
    chat.ident = 42;
    chat.text = "hello \xc3\xa4";
    chat.extraData = "x";
    GLogin login;
    login.from = "group1:Ulvar";
    login.to = "+";
    login.pw = "secret";
    // from_args and set_stop fill fields through the class's own helpers, so whatever they store
    // must also survive the round trip.
    GPlay play = GPlay::from_args("a:b", "#", "brelk");
    play.set_stop();
    GAdmin admin;
    admin.cmd = "kick";
    admin.payload = QJsonArray{1, "two"};
    GErrorMsg error;
    error.code = -7;
    error.text = "denied";
    GPing ping;
    ping.from = "+";
    GBrelk brelk;
    brelk.to = "+";

    const GAbstractMessage* messages[] = {&chat, &login, &play, &admin, &error, &ping, &brelk};
    for (const GAbstractMessage* original : messages) {
        const QJsonObject obj = written(*original);
        const std::unique_ptr<GAbstractMessage> decoded = GAbstractMessage::create_from_json(obj);
        ASSERT_NE(decoded, nullptr) << original->type.toStdString();
        // typeid on a dereferenced polymorphic pointer gives the dynamic type, so a sibling or
        // base class decoded by mistake fails here.
        EXPECT_EQ(typeid(*decoded), typeid(*original));
        EXPECT_EQ(written(*decoded), obj);
    }
}

// Type lookup is exact and case sensitive: a lower-case name, a trailing space, a number or no
// type all yield nullptr rather than a default kind.
TEST(MessageWire, UnknownOrMissingTypeGivesNoMessage) {
    for (const char* json : {R"({"type":"chat"})", "{}", R"({"type":7})", R"({"type":"CHAT "})", R"({"to":"#"})"}) {
        EXPECT_EQ(GAbstractMessage::create_from_json(parse(json)), nullptr) << json;
    }
}

// A fractional, string or out-of-range ident (3.5, "7", 2^32) reads as 0, while 5 and -3 are kept;
// a number or null in from reads as empty, and keys of other kinds such as pw or code are ignored
// on a chat.
TEST(MessageWire, MissingOrMistypedEnvelopeKeysReadAsEmptyOrZero) {
    struct Case {
        const char* json;
        qint32 ident;
        const char* from;
    };
    const Case cases[] = {
        {R"({"type":"CHAT"})", 0, ""},
        {R"({"type":"CHAT","ident":3.5})", 0, ""},
        {R"({"type":"CHAT","ident":"7"})", 0, ""},
        {R"({"type":"CHAT","ident":4294967296})", 0, ""},
        {R"({"type":"CHAT","ident":5,"from":12})", 5, ""},
        {R"({"type":"CHAT","ident":-3,"from":null})", -3, ""},
        {R"({"type":"CHAT","from":"g:n","extra":[1],"pw":"x","code":3})", 0, "g:n"},
    };
    for (const Case& c : cases) {
        const auto message = GAbstractMessage::create_from_json(parse(c.json));
        ASSERT_TRUE(message && message->is_GMessage()) << c.json;
        const auto& chat = static_cast<const GMessage&>(*message);
        EXPECT_EQ(chat.ident, c.ident) << c.json;
        EXPECT_EQ(chat.from, c.from) << c.json;
        EXPECT_TRUE(chat.subType.isEmpty() && chat.to.isEmpty() && chat.text.isEmpty() && chat.extraData.isEmpty());
        // Unknown keys leave no trace in what the message writes.
        EXPECT_EQ(written(chat).keys(), (QStringList{"extraData", "from", "ident", "subType", "text", "to", "type"}));
    }
    // With ident 0 the text form leaves ident out, yet CHAT keeps the slash even with an empty
    // subType.
    EXPECT_EQ(GAbstractMessage::create_from_json(parse(R"({"type":"CHAT"})"))->to_string(),
              "CHAT/, from:'', to:'', text:''");
}

// from_json copies the type key over the object's own, so a GMessage reading a PLAY object then
// reports type PLAY.
TEST(MessageWire, ReadingOverwritesTheTypeAndPayloadIsTakenAsIs) {
    GMessage chat;
    chat.from_json(parse(R"({"type":"PLAY","subType":"s"})"));
    EXPECT_EQ(chat.type, "PLAY");

    // payload is kept as the whole JSON value, nested arrays and nulls included.
    const auto admin = GAbstractMessage::create_from_json(parse(R"({"type":"ADMIN","payload":{"a":[true,null]}})"));
    EXPECT_EQ(static_cast<const GAdmin&>(*admin).payload, QJsonValue(parse(R"({"a":[true,null]})")));
    // With no payload key the value stays undefined rather than null.
    const auto play = GAbstractMessage::create_from_json(parse(R"({"type":"PLAY"})"));
    EXPECT_TRUE(static_cast<const GPlay&>(*play).payload.isUndefined());
    // Qt leaves an undefined value out of an object.
    EXPECT_FALSE(written(*play).contains("payload"));
}

// ident appears for 5 but not for 0 or -1, and extradata appears only once non-empty.
TEST(MessageText, OneLineFormsOfEveryKind) {
    GMessage chat;
    chat.subType = "text";
    chat.from = "g:a";
    chat.to = "#";
    chat.text = "hi";
    EXPECT_EQ(chat.to_string(), "CHAT/text, from:'g:a', to:'#', text:'hi'");
    chat.ident = 5;
    EXPECT_EQ(chat.to_string(), "CHAT/text, from:'g:a', to:'#', ident:5, text:'hi'");
    chat.extraData = "g:a, g:b";
    EXPECT_EQ(chat.to_string(), "CHAT/text, from:'g:a', to:'#', ident:5, text:'hi', extradata:'g:a, g:b'");
    chat.ident = -1;
    EXPECT_EQ(chat.to_string(), "CHAT/text, from:'g:a', to:'#', text:'hi', extradata:'g:a, g:b'");

    GLogin login;
    login.from = "g:a";
    login.to = "+";
    login.pw = "secret";
    // The LOGIN text shows neither the password nor ident, even with both set.
    login.ident = 9;
    EXPECT_EQ(login.to_string(), "LOGIN/login, from:'g:a', to:'+'");

    GAdmin admin;
    admin.from = "+";
    admin.cmd = "c";
    // A number payload prints in its shortest double form, 1000000 as 1e+06; ADMIN has no slash
    // without a subType, unlike CHAT and ERROR, which keep it when empty.
    admin.payload = 1000000;
    EXPECT_EQ(admin.to_string(), "ADMIN, from:'+', to:'', cmd:'c', payload:'1e+06'");
    admin.subType = "x";
    admin.payload = parse(R"({"k":"v"})");
    EXPECT_EQ(admin.to_string(), R"(ADMIN/x, from:'+', to:'', cmd:'c', payload:'{"k":"v"}')");

    GErrorMsg error;
    error.code = 404;
    error.text = "gone";
    EXPECT_EQ(error.to_string(), "ERROR/, from:'', to:'', code:404, text:'gone'");

    GPing ping;
    ping.from = "+";
    ping.to = "g:a";
    // PING and BRELK show only type and addresses; ident 3 is not printed for them.
    ping.ident = 3;
    EXPECT_EQ(ping.to_string(), "PING, from:'+', to:'g:a'");
    GBrelk brelk;
    brelk.from = "g:a";
    brelk.to = "+";
    EXPECT_EQ(brelk.to_string(), "BRELK, from:'g:a', to:'+'");

    PlainMessage plain;
    plain.subType = "s";
    EXPECT_EQ(plain.to_string(), "RAW/s, from:'', to:''");
    // The base form prints ident once it is set, and nothing beyond the envelope.
    plain.ident = 2;
    EXPECT_EQ(plain.to_string(), "RAW/s, from:'', to:'', ident:2");
}

TEST(MessageTests, TypeAndAddressPredicates) {
    GPing ping;
    GBrelk brelk;
    GMessage chat;
    GAdmin admin;
    GPlay play;
    GLogin login;
    EXPECT_TRUE(ping.is_GPing() && brelk.is_GBrelk() && chat.is_GMessage() && admin.is_GAdmin() && play.is_GPlay());
    EXPECT_FALSE(chat.is_GPlay() || play.is_GMessage() || ping.is_GBrelk());
    // is_type compares case-sensitively.
    EXPECT_TRUE(login.is_type("LOGIN"));
    EXPECT_FALSE(login.is_type("login"));
    // PING and BRELK are the kinds not for display; chat, login and play are.
    EXPECT_FALSE(ping.is_show_msg());
    EXPECT_FALSE(brelk.is_show_msg());
    EXPECT_TRUE(chat.is_show_msg() && login.is_show_msg() && play.is_show_msg());

    // is_bye matches the subType bye exactly, so Bye does not count.
    chat.subType = "bye";
    EXPECT_TRUE(chat.is_bye());
    chat.subType = "Bye";
    EXPECT_FALSE(chat.is_bye());

    // Only the single characters * and # count as broadcast; +, ## and the empty address do not.
    const std::pair<const char*, bool> addresses[] = {{"*", true}, {"#", true}, {"+", false}, {"##", false}, {"", false}};
    for (const auto& [to, broadcast] : addresses) {
        chat.to = to;
        EXPECT_EQ(chat.is_kind_of_broadcast(), broadcast) << to;
    }
}

// The member list is extraData split at commas, trimmed, empties dropped; get_the_user returns the
// sole member left after removing the given name, and empty when none or several remain, so " g:a
// ,, g:b, " with g:a gives g:b but with g:c gives empty.
TEST(MessageChat, MembersOfTheServerList) {
    GMessage welcome;
    welcome.extraData = " g:a ,, g:b, ";
    EXPECT_EQ(welcome.get_user_from_extra_data(), (std::vector<QString>{"g:a", "g:b"}));
    EXPECT_EQ(welcome.get_the_user("g:a"), "g:b");
    EXPECT_EQ(welcome.get_the_user("g:c"), "");

    welcome.extraData = "g:a, g:b, g:a, g:c";
    // Every occurrence of the excluded name goes, duplicates included.
    EXPECT_EQ(welcome.get_user_from_extra_data_except("g:a"), (std::vector<QString>{"g:b", "g:c"}));
    EXPECT_EQ(welcome.get_the_user("g:a"), "");

    welcome.extraData = "g:a";
    EXPECT_EQ(welcome.get_the_user("g:a"), "");
    // Names compare case-sensitively, so G:A leaves g:a as the one other member.
    EXPECT_EQ(welcome.get_the_user("G:A"), "g:a");
    welcome.extraData.clear();
    EXPECT_TRUE(welcome.get_user_from_extra_data().empty());
}

// Flags travel as unsigned decimal text in extraData; 4294967295, the largest 32-bit value,
// round-trips, while 2^32, a sign, hex or empty text read back as 0.
TEST(MessageChat, FlagWordTravelsAsDecimalText) {
    GMessage chat;
    chat.set_flags(4294967295u);
    EXPECT_EQ(chat.extraData, "4294967295");
    EXPECT_EQ(chat.get_flags(), 4294967295u);
    // 0x12 is stored as its decimal text 18.
    chat.set_bit_flags(vx::GBits<unsigned int>(0x12));
    EXPECT_EQ(chat.extraData, "18");
    EXPECT_EQ(chat.get_bit_flags().get(), 0x12u);
    for (const char* bad : {"4294967296", "-1", "0x12", "abc", ""}) {
        chat.extraData = bad;
        EXPECT_EQ(chat.get_flags(), 0u) << bad;
    }
}

// Numbers print in shortest form (1000000 as 1e+06, 5000 kept), null and undefined become empty,
// strings are bare, arrays and objects compact, object keys in Qt's sorted order.
TEST(MessageJsonText, ValuesAsText) {
    const std::pair<QJsonValue, const char*> cases[] = {
        {QJsonValue(1000000), "1e+06"},
        {QJsonValue(5000), "5000"},
        {QJsonValue(0.25), "0.25"},
        {QJsonValue(true), "true"},
        {QJsonValue(false), "false"},
        {QJsonValue(QJsonValue::Null), ""},
        {QJsonValue(QJsonValue::Undefined), ""},
        {QJsonValue("text"), "text"},
        {QJsonValue(QJsonArray{1, "a"}), R"([1,"a"])"},
        {QJsonValue(parse(R"({"b":1,"a":2})")), R"({"a":2,"b":1})"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(GAbstractMessage::value_to_string(value, true), text) << text;
    }
    // Arrays stay compact whatever the flag; objects follow it.
    EXPECT_EQ(GAbstractMessage::value_to_string(QJsonArray{1}, false), "[1]");
    // With the flag false an object is indented by four spaces and ends in a newline.
    EXPECT_EQ(GAbstractMessage::value_to_string(parse(R"({"a":1})"), false), "{\n    \"a\": 1\n}\n");
}

class MessageLog : public vx::test::LoggedTest {};

// A default-constructed socket is not valid, so send logs one error and queues no bytes; clearing
// first drops anything recorded while the objects were built.
TEST_F(MessageLog, SendOnASocketThatIsNotValidIsRefused) {
    GWebSocket socket;
    GMessage chat;
    log.clear();
    chat.send(socket);
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"GAbstractMessage::send, !webSock.isValid()"});
    EXPECT_EQ(socket.bytesToWrite(), 0);
}

// show_obj writes compact JSON on one line; show(2) writes the indented object line by line with a
// two-space prefix, its trailing newline leaving a last line of just the prefix.
TEST_F(MessageLog, ShowObjAndAdminShowWriteDebugLines) {
    GAbstractMessage::show_obj(parse(R"({"b":[1],"a":"x"})"));
    GAdmin admin;
    admin.cmd = "c";
    admin.show(2);
    const std::vector<std::string> expected = {
        R"({"a":"x","b":[1]})",
        "  {",
        R"(      "cmd": "c",)",
        R"(      "from": "",)",
        R"(      "ident": 0,)",
        R"(      "payload": null,)",
        R"(      "subType": "",)",
        R"(      "to": "",)",
        R"(      "type": "ADMIN")",
        "  }",
        "  ",
    };
    EXPECT_EQ(at(LEVEL_DEBUG), expected);
}

// dump_document writes one line per key or element, four more spaces per level on top of the given
// indent; containers end in a colon, null prints nothing after c:, and an empty document prints a
// placeholder. dump_value prints 2.0 with six decimals, unlike 1.5 inside a document, and quotes
// strings.
TEST_F(MessageLog, JsonDumpIndentsNestedLevels) {
    vx::net::json::dump_document(0, QJsonDocument::fromJson(R"({"a":{"b":[true,{"c":null}]},"d":1.5,"e":"t"})"));
    vx::net::json::dump_document(2, QJsonDocument::fromJson("[[]]"));
    vx::net::json::dump_document(0, QJsonDocument());
    vx::net::json::dump_value(1, QJsonValue(QJsonValue::Undefined));
    vx::net::json::dump_value(1, QJsonValue(2.0));
    vx::net::json::dump_value(1, QJsonValue("s"));
    const std::vector<std::string> expected = {
        "object:",
        "    a:",
        "        b:",
        "            [0]: true",
        "            [1]:",
        "                c: ",
        "    d: 1.5",
        "    e: t",
        "  array:",
        "      [0]:",
        "<empty json document>",
        " <undefined>",
        " 2.000000",
        " \"s\"",
    };
    EXPECT_EQ(at(LEVEL_DEBUG), expected);
}

// A million-character value with a newline, used as value, key, nested command and array item,
// must reach the log only as bounded single lines whichever dumper writes it; at least 20 lines
// are required so the loop checks something.
TEST_F(MessageLog, DumpsOfAHugeReceivedMessageWriteBoundedLinesOnly) {
    const QString huge = "one\ntwo " + QString(1'000'000, u'x');
    QJsonObject obj{{"text", huge}, {huge, 1}, {"payload", QJsonObject{{"cmd", huge}}}, {"list", QJsonArray{huge}}};
    GAbstractMessage::show_obj(obj);
    GAdmin admin;
    admin.cmd = huge;
    admin.payload = QJsonObject{{huge, huge}};
    admin.show(2);
    PlayMessage(obj).show(2);
    json::dump_document(0, QJsonDocument(obj));
    json::dump_value(1, QJsonValue(huge));

    const std::vector<std::string> lines = at(LEVEL_DEBUG);
    ASSERT_GE(lines.size(), 20u);
    for (const std::string& line : lines) {
        // A key and its value, each cut, and a little around them.
        EXPECT_LE(line.size(), static_cast<size_t>(2 * json::dumpShownMax + 40)) << line.substr(0, 60);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line.substr(0, 60);
    }
}
