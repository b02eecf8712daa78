/*
 * Checks the PLAY message end to end: each GPlay setter replaces the whole payload with one JSON
 * object holding a "cmd" and its keys, and PlayMessage, a view over such an object, reads it back
 * with typed getters. When a key is missing or unreadable, a getter returns the caller's default
 * and writes an error line. The LoggedTest fixture captures log lines, so most tests end by
 * asserting which error lines were written, in order, or that none were. A PlayMessage given a
 * target value writes its object there only when the view ends. The last tests cover conversions
 * of a whole scalar or array payload, and delivery of GPlay copies through Listener.
 */
#include "vx/listener/Listener.h"
#include "vx/net/GPlay.h"
#include "vx/net/PlayMessage.h"
#include "vx/net/json_dump.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

using namespace vx::net;
namespace ORIENT2D = vx::math::ORIENT2D;
using vx::log::LEVEL_ERROR;

namespace {

// QJsonDocument::object() is empty for text that is not a JSON object, so a mistyped literal would
// give {} rather than fail.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// QJsonObject keeps its keys sorted, so the expected literals below list keys alphabetically, for
// example cmd, msTravel, orient. A value that is not an object renders as {}.
QString compact(const QJsonValue& value) {
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

}  // namespace

// LoggedTest supplies `log` and `at(level)`, which return the captured lines of one level in the
// order they were written.
class PlayPayload : public vx::test::LoggedTest {};

TEST_F(PlayPayload, EverySetterWritesItsCommandAndKeysOnly) {
    // A message from from_args carries no payload until a setter writes one.
    GPlay play = GPlay::from_args("g:a", "#", "brelk");
    EXPECT_TRUE(play.payload.isNull());
    struct Case {
        std::function<void()> set;
        const char* payload;
    };
    // The servesSeen key is written only when that argument is given, so set_stop(0) writes
    // servesSeen:0. set_travel keeps only the low 32 bits of its argument: 0x100000BB8 becomes
    // 0xBB8, which is 3000 ms. set_ball writes pos and dir as "x,y" text with six significant
    // digits, so 123.4567 becomes 123.457. velocity is a float widened to double, so 0.1f prints
    // as 0.10000000149011612.
    const Case cases[] = {
        {[&] { play.set_orient(ORIENT2D::RIGHT); }, R"({"cmd":"orientation","orient":"RIGHT"})"},
        {[&] { play.set_start(ORIENT2D::LEFT, 2500); }, R"({"cmd":"start","msTravel":2500,"orient":"LEFT"})"},
        {[&] { play.set_travel(0x100000BB8ull); }, R"({"cmd":"travel","msTravel":3000})"},
        {[&] { play.set_points(3, -1); }, R"({"cmd":"points","countPointsMe":3,"countPointsOpponent":-1})"},
        {[&] { play.set_start(ORIENT2D::RIGHT, 1000, 3); },
         R"({"cmd":"start","msTravel":1000,"orient":"RIGHT","servesSeen":3})"},
        {[&] { play.set_stop(); }, R"({"cmd":"stop"})"},
        {[&] { play.set_stop(0); }, R"({"cmd":"stop","servesSeen":0})"},
        {[&] { play.set_ball_out_of_field(ORIENT2D::RIGHT); }, R"({"cmd":"out_of_field","orient":"RIGHT"})"},
        {[&] { play.set_ball({400.f, 200.5f}, {123.4567f, -1.f}, 0.1f); },
         R"({"cmd":"setBall","dir":"123.457,-1","pos":"400,200.5","velocity":0.10000000149011612})"},
        {[&] { play.set_string("who", "me"); }, R"({"cmd":"string","who":"me"})"},
    };
    for (const Case& c : cases) {
        // Each case starts from a payload that already holds msTravel and orient. An exact match
        // afterwards therefore shows that the setter replaced the whole object and did not merge
        // its keys into the old one.
        play.set_start(ORIENT2D::RIGHT, 1);  // something to be replaced
        c.set();
        EXPECT_EQ(compact(play.payload), c.payload);
    }
    // No setter writes any log line.
    EXPECT_TRUE(log.lines().empty());
}

// The command comes from the event type, keyPressed or keyReleased. keySequence is the text of the
// key together with its modifiers, such as "Ctrl+Up".
TEST_F(PlayPayload, KeyEventsTravelAsNativeKeyText) {
    GPlay play;
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    play.set_key_event(&press);
    EXPECT_EQ(compact(play.payload), R"({"cmd":"keyPressed","keySequence":"Ctrl+Up"})");

    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    play.set_key_event(&release);
    EXPECT_EQ(compact(play.payload), R"({"cmd":"keyReleased","keySequence":"Down"})");

    QJsonObject obj = play.payload.toObject();
    // Reading the text back yields a QKeySequence equal to the released key alone.
    EXPECT_EQ(PlayMessage(obj).get_key_sequence(), QKeySequence(Qt::Key_Down));

    // A null event leaves the previous payload as it was and writes one error line.
    play.set_key_event(nullptr);
    EXPECT_EQ(compact(play.payload), R"({"cmd":"keyReleased","keySequence":"Down"})");
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"GPlay::set_key_event, ev == nullptr"});
}

TEST_F(PlayPayload, MessageTextAndWireForm) {
    GPlay play = GPlay::from_args("g:a", "#", "brelk");
    play.ident = 12;
    play.set_stop();
    // While subType is empty, to_string starts with PLAY alone; once set, subType follows after a
    // slash. ident does not appear in the text.
    EXPECT_TRUE(play.subType.isEmpty());
    EXPECT_EQ(play.to_string(), R"(PLAY, from:'g:a', to:'#', game:'brelk', payload:'{"cmd":"stop"}')");
    play.subType = "LIST_USER";
    EXPECT_TRUE(play.is_subtype_LIST_USER());
    EXPECT_EQ(play.to_string(), R"(PLAY/LIST_USER, from:'g:a', to:'#', game:'brelk', payload:'{"cmd":"stop"}')");

    QJsonObject obj;
    // to_json nests the payload as a JSON object under "payload", not as a string.
    play.to_json(obj);
    EXPECT_EQ(obj.value("payload").toObject(), parse(R"({"cmd":"stop"})"));
    EXPECT_EQ(obj.value("game").toString(), "brelk");

    // A listener delivery copies the message; the copy is independent.
    GPlay copy = play;
    copy.set_points(1, 2);
    EXPECT_EQ(compact(play.payload), R"({"cmd":"stop"})");
}

TEST_F(PlayPayload, ReceiverReadsWhatTheSenderWrote) {
    GPlay sent;
    // The view reads pos and dir back from the "x,y" text written by set_ball. 199.999f survives
    // that text because it has only six significant digits.
    sent.set_ball({-350.25f, 199.999f}, {0.6f, -0.8f}, 1.25f);
    QJsonObject obj = sent.payload.toObject();
    const PlayMessage view(obj);
    EXPECT_TRUE(view.is_cmd_setBall());
    const glm::vec2 pos = view.get_vector2("pos", {});
    EXPECT_FLOAT_EQ(pos.x, -350.25f);
    EXPECT_FLOAT_EQ(pos.y, 199.999f);
    EXPECT_FLOAT_EQ(view.get_vector2("dir", {}).y, -0.8f);
    EXPECT_FLOAT_EQ(view.get_float("velocity", 0.f), 1.25f);

    sent.set_ball({123.4567f, 0.f}, {}, 0.f);
    obj = sent.payload.toObject();
    // The six-digit text loses precision, so 123.4567 comes back as 123.457.
    EXPECT_FLOAT_EQ(PlayMessage(obj).get_vector2("pos", {}).x, 123.457f);

    sent.set_start(ORIENT2D::RIGHT, 4000);
    obj = sent.payload.toObject();
    const PlayMessage start(obj);
    EXPECT_TRUE(start.is_cmd_start());
    EXPECT_FALSE(start.is_cmd_stop());
    EXPECT_EQ(start.get_orient(), ORIENT2D::RIGHT);
    // The default of 5000 is ignored because msTravel is present.
    EXPECT_EQ(start.get_int("msTravel", 5000), 4000);
    EXPECT_TRUE(log.lines().empty());
}

// Builds every pair from eight commands and eight predicates. Each is_cmd_* predicate must be true
// for its own command string and false for the other seven.
TEST_F(PlayPayload, CommandTests) {
    struct Case {
        const char* cmd;
        bool (PlayMessage::*test)() const;
    };
    const Case cases[] = {
        {"start", &PlayMessage::is_cmd_start},          {"stop", &PlayMessage::is_cmd_stop},
        {"setPos", &PlayMessage::is_cmd_setPos},        {"keyPressed", &PlayMessage::is_cmd_key_pressed},
        {"orientation", &PlayMessage::is_cmd_orient},   {"out_of_field", &PlayMessage::is_cmd_out_of_field},
        {"travel", &PlayMessage::is_cmd_travel},        {"setBall", &PlayMessage::is_cmd_setBall},
    };
    for (const Case& c : cases) {
        for (const Case& other : cases) {
            QJsonObject obj{{"cmd", other.cmd}};
            EXPECT_EQ((PlayMessage(obj).*c.test)(), c.cmd == other.cmd) << c.cmd << " vs " << other.cmd;
        }
    }
    // A numeric cmd does not match the text of that number, and a missing cmd does not match the
    // empty string.
    QJsonObject noCmd{{"cmd", 1}};
    EXPECT_FALSE(PlayMessage(noCmd).is_cmd("1"));
    QJsonObject empty;
    EXPECT_FALSE(PlayMessage(empty).is_cmd(""));
}

// The view collects its writes and leaves target untouched until it is destroyed. It then stores
// the merged object, keys already in obj (here "old") included.
TEST_F(PlayPayload, ViewWithTargetCommitsWhenItEnds) {
    QJsonValue target(42);
    QJsonObject obj{{"old", 1}};
    {
        PlayMessage view(obj, &target);
        view.set_cmd("setPos");
        view.set_vector2("pos", {1.f, 2.f});
        view.set_string("object", "paddle");
        view.set_name("n");
        view.set_std_string("side", "LEFT");
        view.set_bool("b", true);
        view.set_double("d", 0.5);
        EXPECT_EQ(target, QJsonValue(42));
    }
    EXPECT_EQ(compact(target),
              R"({"b":true,"cmd":"setPos","d":0.5,"name":"n","object":"paddle","old":1,"pos":"1,2","side":"LEFT"})");

    QJsonObject own;
    {
        // Without a target the view writes into `own`. A second set_int on the same key overwrites
        // the first value.
        PlayMessage view(own);
        view.set_int("i", 1);
        view.set_int("i", 2);
    }
    EXPECT_EQ(own, parse(R"({"i":2})"));
}

// The is_* checks compare values, and the get_* readers log every value they cannot supply. A
// missing key gives false from is_string and is_std_string without any log line.
TEST_F(PlayPayload, StringGettersReportMissingEmptyAndMistypedKeys) {
    QJsonObject obj = parse(R"({"name":"Ulvar","empty":"","num":3})");
    const PlayMessage view(obj);
    EXPECT_EQ(view.get_name(), "Ulvar");
    EXPECT_TRUE(view.is_name("Ulvar"));
    EXPECT_TRUE(view.is_std_string("name", "Ulvar"));
    EXPECT_FALSE(view.is_string("missing", ""));
    EXPECT_FALSE(view.is_std_string("missing", ""));
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(view.get_string("empty"), "");
    EXPECT_EQ(view.get_string("num"), "");
    EXPECT_EQ(view.get_string(""), "");
    EXPECT_EQ(view.get_std_string("missing"), "");
    EXPECT_EQ(view.get_std_string(""), "");
    // Although the empty value matches "", reading it still writes one more "no value" line: the
    // last entry of the list below.
    EXPECT_TRUE(view.is_string("empty", ""));
    const std::vector<std::string> expected = {
        "PlayMessage::get_string('empty') , no value",
        "PlayMessage::get_string('num') , no value",
        "PlayMessage::get_string('') ???",
        "PlayMessage::get_std_string('missing') , no value",
        "PlayMessage::get_std_string('') ???",
        "PlayMessage::get_string('empty') , no value",
    };
    EXPECT_EQ(at(LEVEL_ERROR), expected);
    // Reading a missing key never inserts it into the object.
    EXPECT_FALSE(obj.contains("missing"));
}

// get_count accepts only whole numbers from 0 to 2147483647. -0.0 counts as 0, while 2147483648,
// -1, 0.5 and 1e300 give nothing. Strings, null, booleans and arrays also give nothing. has() is
// true for every present key, null included, and none of these reads writes a log line.
TEST_F(PlayPayload, ACountIsAWholeNumberOfAnIntsRangeOrNothing) {
    QJsonObject obj = parse(R"({"zero":0,"minusZero":-0.0,"max":2147483647,"seven":7,
        "above":2147483648,"negative":-1,"half":0.5,"huge":1e300,"text":"7","no":null,"flag":true,"list":[7]})");
    const PlayMessage view(obj);
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"zero", 0},           {"minusZero", 0},         {"max", 2147483647},     {"seven", 7},
        {"above", std::nullopt}, {"negative", std::nullopt}, {"half", std::nullopt}, {"huge", std::nullopt},
        {"text", std::nullopt}, {"no", std::nullopt},      {"flag", std::nullopt},  {"list", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& [key, count] : cases) {
        EXPECT_EQ(view.get_count(key), count) << key;
        EXPECT_EQ(view.has(key), std::string(key) != "missing") << key;
    }
    EXPECT_TRUE(log.lines().empty());
}

// For a present number, get_int returns 0 without a log line when the value is fractional (2500.7)
// or outside int (4294967296). The default is used only for a missing key or a non-number, and
// that path logs.
TEST_F(PlayPayload, NumberAndBoolGettersWithTheirDefaults) {
    QJsonObject obj = parse(R"({"int":7,"frac":2500.7,"big":4294967296,"text":"5",
        "t":" TRUE ","one":"1","no":"false","zero":"0","yes":"yes","half":0.5,"two":2,"flag":false})");
    const PlayMessage view(obj);
    EXPECT_EQ(view.get_int("int", -1), 7);
    EXPECT_EQ(view.get_int("frac", -1), 0);
    EXPECT_EQ(view.get_int("big", -1), 0);
    EXPECT_DOUBLE_EQ(view.get_double("frac", -1), 2500.7);
    EXPECT_FLOAT_EQ(view.get_float("int", -1), 7.f);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(view.get_int("msTravel", 5000), 5000);
    EXPECT_EQ(view.get_int("text", 9), 9);
    EXPECT_FLOAT_EQ(view.get_float("text", 1.5f), 1.5f);
    // A boolean is not read as a number: get_double falls back to its default and logs.
    EXPECT_DOUBLE_EQ(view.get_double("flag", 2.5), 2.5);
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{
                                   "PlayMessage::get_int, 'msTravel' missing or invalid",
                                   "PlayMessage::get_int, 'text' missing or invalid",
                                   "PlayMessage::get_float, 'text' missing or invalid",
                                   "PlayMessage::get_double, 'flag' missing or invalid",
                               }));
    log.clear();

    // Text is trimmed and compared without regard to case, so " TRUE " and "1" are true and
    // "false" and "0" are false. A number counts by its whole part: 0.5 reads as false and 2 as
    // true.
    const std::pair<const char*, bool> bools[] = {{"t", true},     {"one", true},  {"no", false},
                                                  {"zero", false}, {"half", false}, {"two", true},
                                                  {"flag", false}};
    for (const auto& [key, value] : bools) {
        EXPECT_EQ(view.get_bool(key, !value), value) << key;
    }
    EXPECT_TRUE(log.lines().empty());
    // "yes" is not one of the accepted words, so the default is returned and an error is logged,
    // just as for a missing key.
    EXPECT_TRUE(view.get_bool("yes", true));
    EXPECT_FALSE(view.get_bool("missing", false));
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"PlayMessage::get_bool, 'yes' missing or invalid",
                                                         "PlayMessage::get_bool, 'missing' missing or invalid"}));

    QJsonObject written;
    // Whatever set_bool writes, get_bool reads back unchanged, in both directions.
    PlayMessage writer(written);
    writer.set_bool("k", false);
    EXPECT_FALSE(writer.get_bool("k", true));
    writer.set_bool("k", true);
    EXPECT_TRUE(writer.get_bool("k", false));
}

TEST_F(PlayPayload, VectorOrientAndKeyGettersFallBack) {
    // get_vector2 splits its text on a comma only.
    QJsonObject obj = parse(R"({"ok":"1.5,2","semi":"1.5;2","single":"1.5","orient":"left"})");
    const PlayMessage view(obj);
    const glm::vec2 def(-1.f, -2.f);
    EXPECT_EQ(view.get_vector2("ok", def), glm::vec2(1.5f, 2.f));
    // A semicolon or a single number falls back to the default quietly; only a missing key logs,
    // and that line comes from get_std_string.
    EXPECT_EQ(view.get_vector2("semi", def), def);
    EXPECT_EQ(view.get_vector2("single", def), def);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(view.get_vector2("missing", def), def);
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"PlayMessage::get_std_string('missing') , no value"});
    log.clear();

    // Orientation text must match in case. "left" fails to parse and logs, and LEFT is what comes
    // back on failure.
    EXPECT_EQ(view.get_orient(), ORIENT2D::LEFT);
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"ORIENT2D::from_string, cannot parse <<<left>>>"});
    log.clear();

    // A peer's long text is quoted cut on one line.
    QJsonObject huge{{"orient", "LEFT\n" + QString(1'000'000, u'x')}};
    EXPECT_EQ(PlayMessage(huge).get_orient(), ORIENT2D::LEFT);
    const std::string quoted = "LEFT\u21B5" + std::string(vx::net::json::dumpShownMax - 6, 'x') + "\u2026";
    EXPECT_EQ(at(LEVEL_ERROR), std::vector<std::string>{"ORIENT2D::from_string, cannot parse <<<" + quoted + ">>>"});
    log.clear();

    QJsonObject none;
    const PlayMessage blank(none);
    // An empty object logs twice for orient: once when reading the key, once when parsing "". The
    // key sequence is empty after one "no value" line.
    EXPECT_EQ(blank.get_orient(), ORIENT2D::LEFT);
    EXPECT_TRUE(blank.get_key_sequence().isEmpty());
    EXPECT_EQ(at(LEVEL_ERROR), (std::vector<std::string>{"PlayMessage::get_string('orient') , no value",
                                                         "ORIENT2D::from_string, cannot parse <<<>>>",
                                                         "PlayMessage::get_string('keySequence') , no value"}));
}

TEST_F(PlayPayload, TextAndDumpOfTheView) {
    QJsonObject obj = parse(R"({"cmd":"start","msTravel":2500,"orient":"LEFT","v":[1,2]})");
    const PlayMessage view(obj);
    // as_string lists 'key'='value' pairs in key order, showing numbers and arrays as their JSON
    // text. An empty object gives "".
    EXPECT_EQ(view.as_string(), R"('cmd'='start', 'msTravel'='2500', 'orient'='LEFT', 'v'='[1,2]')");
    QJsonObject none;
    EXPECT_EQ(PlayMessage(none).as_string(), "");

    // show(n) writes at debug level: a header indented by n spaces with the key count, then one
    // line per key indented by four more.
    view.show(2);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{
                                            "  PlayMessage, keys:4",
                                            "      'cmd'='start'",
                                            "      'msTravel'='2500'",
                                            "      'orient'='LEFT'",
                                            "      'v'='[1,2]'",
                                        }));
}

// For a whole payload, "42" converts to both int and double, while "4x" gives the defaults. A
// number 2.5 has no string form and no int form, so those give "" and the default, but it reads as
// a double.
TEST(PlayWholePayload, ConversionsOfScalarAndArrayPayloads) {
    GPlay play;
    play.payload = "42";
    EXPECT_EQ(play.payload_as_string(), "42");
    EXPECT_EQ(play.payload_as_int(-1), 42);
    EXPECT_DOUBLE_EQ(play.payload_as_double(-1), 42.0);
    play.payload = "4x";
    EXPECT_EQ(play.payload_as_int(-1), -1);
    EXPECT_DOUBLE_EQ(play.payload_as_double(-1), -1.0);
    play.payload = 2.5;
    EXPECT_EQ(play.payload_as_string(), "");
    EXPECT_EQ(play.payload_as_int(-1), -1);
    EXPECT_DOUBLE_EQ(play.payload_as_double(-1), 2.5);
    // A number counts by its whole-number reading, which is 0 for fractions.
    EXPECT_FALSE(play.payload_as_bool(true));
    // A nonzero whole number such as -3 reads as true. Text is trimmed and ignores case, so "
    // False " is false, and unknown text like "maybe" gives the default.
    play.payload = -3;
    EXPECT_TRUE(play.payload_as_bool(false));
    play.payload = " False ";
    EXPECT_FALSE(play.payload_as_bool(true));
    play.payload = "maybe";
    EXPECT_TRUE(play.payload_as_bool(true));
    // A null payload gives the defaults, and the array readers return empty vectors for anything
    // that is not an array.
    play.payload = QJsonValue::Null;
    EXPECT_EQ(play.payload_as_int(3), 3);
    EXPECT_FALSE(play.payload_as_bool(false));
    EXPECT_TRUE(play.payload_as_array_int().empty());

    // Each element converts on its own, and one of the wrong type becomes 0 or "". "a" and true
    // become 0, and 2.5 becomes 0 as an int but stays 2.5 as a float or double.
    play.payload = QJsonArray{"a", 2, 2.5, true};
    EXPECT_EQ(play.payload_as_array_string(), (std::vector<QString>{"a", "", "", ""}));
    EXPECT_EQ(play.payload_as_array_int(), (std::vector<int>{0, 2, 0, 0}));
    EXPECT_EQ(play.payload_as_array_float(), (std::vector<float>{0.f, 2.f, 2.5f, 0.f}));
    EXPECT_EQ(play.payload_as_array_double(), (std::vector<double>{0.0, 2.0, 2.5, 0.0}));
}

// A QUEUED fire runs the handler later, through the event loop of `context`; a DIRECT fire runs it
// at once. The points message, fired second but directly, is seen first. The queued message still
// shows stop, which proves the event holds a copy taken when it was fired.
TEST(PlayAsPayload, ListenersCarryCopiesOfPlayMessagesAndOwners) {
    QObject context;
    vx::Listener<GPlay> listener_play;
    listener_play.context = &context;
    vx::Listener<CONTROL_OWNER> listener_owner;
    std::vector<QString> seen;
    std::vector<CONTROL_OWNER> owners;
    listener_play += [&seen](const GPlay& play) { seen.push_back(play.to_string()); };
    listener_owner += [&owners](const CONTROL_OWNER& owner) { owners.push_back(owner); };

    GPlay play = GPlay::from_args("g:a", "#", "brelk");
    play.set_stop();
    listener_play.fire_event(play, vx::FIRE_EVENT::QUEUED);
    play.set_points(1, 2);
    listener_play.fire_event(play, vx::FIRE_EVENT::DIRECT);
    listener_owner.fire_event(REMOTE, vx::FIRE_EVENT::DIRECT);
    ASSERT_TRUE(vx::test::wait_until([&] { return seen.size() == 2; }, 2000));
    EXPECT_EQ(seen, (std::vector<QString>{
                        R"(PLAY, from:'g:a', to:'#', game:'brelk', payload:'{"cmd":"points","countPointsMe":1,"countPointsOpponent":2}')",
                        R"(PLAY, from:'g:a', to:'#', game:'brelk', payload:'{"cmd":"stop"}')"}));
    EXPECT_EQ(owners, std::vector<CONTROL_OWNER>{REMOTE});
    // CONTROL_OWNER's LOCAL value is 0.
    EXPECT_EQ(static_cast<int>(LOCAL), 0);
}
