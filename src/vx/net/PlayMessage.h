#pragma once
// Read and write view of a play payload: a JSON object with "cmd" and typed
// values. A view with a target writes the object into the target when it
// ends (that is how GPlay commits a payload); without one it only reads or
// edits an object its owner keeps. Object and target must outlive the view.

#include "vx/math/orient2d.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QKeySequence>
#include <QString>

#include <glm/vec2.hpp>

#include <optional>
#include <string>

namespace vx::net {

class PlayMessage {
public:
    explicit PlayMessage(QJsonObject& obj, QJsonValue* target = nullptr);
    ~PlayMessage();
    PlayMessage(const PlayMessage&) = delete;
    PlayMessage& operator=(const PlayMessage&) = delete;

    void set_cmd(const QString& cmd);
    /// "cmd" holds exactly this string.
    bool is_cmd(const QString& cmd) const;
    bool is_cmd_start() const;
    bool is_cmd_stop() const;
    bool is_cmd_setPos() const;
    bool is_cmd_key_pressed() const;
    bool is_cmd_orient() const;
    bool is_cmd_out_of_field() const;
    bool is_cmd_travel() const;
    bool is_cmd_setBall() const;

    void set_string(const QString& key, const QString& value);
    /// The string under `key`; logs an error when it is missing, mistyped or empty.
    QString get_string(const QString& key) const;
    bool is_string(const QString& key, const QString& value) const;
    void set_std_string(const QString& key, const std::string& value);
    std::string get_std_string(const QString& key) const;
    bool is_std_string(const QString& key, const std::string& value) const;

    void set_name(const QString& name);
    QString get_name() const;
    bool is_name(const QString& name) const;

    void set_int(const QString& key, int value);
    void set_float(const QString& key, float value);
    void set_double(const QString& key, double value);
    void set_bool(const QString& key, bool value);
    // Missing or mistyped keys log an error and give the default; a number
    // that is no whole 32-bit number gives 0 from get_int.
    int get_int(const QString& key, int def) const;
    float get_float(const QString& key, float def) const;
    double get_double(const QString& key, double def) const;
    /// Booleans, numbers (0 is false) and the strings true/false/1/0.
    bool get_bool(const QString& key, bool def) const;
    bool has(const QString& key) const;
    /// The whole number under `key` within 0..INT_MAX; nothing when the key
    /// is missing or holds anything else. Logs nothing: whether a missing
    /// count is an error is the caller's to say.
    std::optional<int> get_count(const QString& key) const;

    void set_vector2(const QString& key, const glm::vec2& v);
    glm::vec2 get_vector2(const QString& key, const glm::vec2& def) const;

    void set_orient(vx::math::ORIENT2D::Type orient);
    /// LEFT when "orient" is missing or names no side.
    vx::math::ORIENT2D::Type get_orient() const;

    /// "cmd" "keyPressed" or "keyReleased" and "keySequence" in native text.
    void set_key_sequence(const QKeySequence& keys, bool pressed);
    /// "keySequence" read in the portable text form.
    QKeySequence get_key_sequence() const;

    /// "'key'='value', ..." over all keys.
    QString as_string() const;
    /// Logs one debug line per key, key and value each cut on one line to
    /// `json::dumpShownMax`.
    void show(unsigned int indent) const;

private:
    QJsonObject* obj;
    QJsonValue* target;
};

}  // namespace vx::net
