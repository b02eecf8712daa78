// A text frame from the server as the game receives it: parsed as JSON,
// decoded into its message class, and every field, chat-message and
// play-payload getter read from it.

#include "fuzz_support.h"

#include "vx/net/GAbstractMessage.h"
#include "vx/net/GAdmin.h"
#include "vx/net/GMessage.h"
#include "vx/net/GPlay.h"
#include "vx/net/PlayMessage.h"

#include <QJsonDocument>
#include <QStringList>

using namespace vx::net;

namespace {

// Every key a play payload is read with, besides those the frame brings.
const QStringList payloadKeys = {"cmd",      "name",          "orient",        "keySequence",         "msTravel",
                                 "pos",      "dir",           "velocity",      "countPointsMe",       "countPointsOpponent",
                                 "side",     "match",         "opens",         "servesSeen",          "serve",
                                 "switch",   ""};

// Runs each chat getter on the decoded message and gives the two user lookups the message's own
// from value, so they meet whatever sender the frame carried, empty or unknown included.
void read_chat(const GMessage& chat) {
    (void)chat.get_user_from_extra_data();
    (void)chat.get_user_from_extra_data_except(chat.from);
    (void)chat.get_the_user(chat.from);
    (void)chat.get_flags();
    (void)chat.get_bit_flags();
}

// Covers every typed reading of a play payload: the conversions on GPlay with their defaults, then
// a PlayMessage view of the payload object, then the answer the game builds from it.
void read_play(const GPlay& play) {
    (void)play.is_subtype_LIST_USER();
    (void)play.payload_as_string();
    (void)play.payload_as_int(0);
    (void)play.payload_as_double(0.0);
    (void)play.payload_as_bool(false);
    (void)play.payload_as_array_string();
    (void)play.payload_as_array_int();
    (void)play.payload_as_array_float();
    (void)play.payload_as_array_double();

    // A payload that is not a JSON object, such as a number or an array, gives an empty object
    // here, so the view also meets the case of no keys at all.
    QJsonObject payload = play.payload.toObject();
    PlayMessage view(payload);
    (void)view.is_cmd_start();
    (void)view.is_cmd_stop();
    (void)view.is_cmd_setPos();
    (void)view.is_cmd_key_pressed();
    (void)view.is_cmd_orient();
    (void)view.is_cmd_out_of_field();
    (void)view.is_cmd_travel();
    (void)view.is_cmd_setBall();
    (void)view.get_name();
    (void)view.get_orient();
    (void)view.get_key_sequence();
    (void)view.as_string();
    view.show(0);
    // The frame's own keys plus the fixed list, so each getter meets keys of any JSON type as well
    // as absent ones and the empty key; a key found in both lists is read twice.
    QStringList keys = payload.keys();
    keys += payloadKeys;
    for (const QString& key : keys) {
        (void)view.get_string(key);
        (void)view.get_std_string(key);
        (void)view.get_int(key, 0);
        (void)view.get_float(key, 0.0f);
        (void)view.get_double(key, 0.0);
        (void)view.get_bool(key, false);
        (void)view.get_vector2(key, glm::vec2(0.0f));
        (void)view.get_count(key);
        (void)view.has(key);
    }
    // What the game adds to a received payload's copy when it answers.
    GPlay copy = play;
    // Match and paddle come from the view, so absent or mistyped values reach the setters as the
    // getters' defaults; the copy leaves the received message unchanged.
    copy.set_match(view.get_string(QStringLiteral("match")));
    copy.set_paddle(view.get_orient(), view.get_vector2(QStringLiteral("pos"), glm::vec2(0.0f)));
    (void)copy.to_string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx::fuzz::quiet_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The socket hands the frame on as text and parses its UTF-8 again.
    const QString frame = QString::fromUtf8(vx::fuzz::bytes_of(data, size));
    // Invalid byte sequences become replacement characters in this round trip, so fromJson never
    // sees bytes that are not UTF-8.
    const QJsonDocument doc = QJsonDocument::fromJson(frame.toUtf8());
    // Parse errors, arrays and scalars all become an empty object, so create_from_json also runs
    // with no fields.
    const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
    const auto message = GAbstractMessage::create_from_json(obj);
    if (!message) {
        return 0;
    }
    (void)message->to_string();
    (void)message->is_show_msg();
    (void)message->is_bye();
    (void)message->is_kind_of_broadcast();
    QJsonObject written;
    message->to_json(written);
    (void)GAbstractMessage::obj_to_string(written, true);
    // Each static_cast is made only under its matching predicate; the three tests are independent,
    // so a message answering true to more than one is read each way.
    if (message->is_GMessage()) {
        read_chat(static_cast<const GMessage&>(*message));
    }
    if (message->is_GPlay()) {
        read_play(static_cast<const GPlay&>(*message));
    }
    if (message->is_GAdmin()) {
        static_cast<const GAdmin&>(*message).show(0);
    }
    return 0;
}
