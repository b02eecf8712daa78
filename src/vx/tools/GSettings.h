#pragma once
// The framework's one settings store: Qt's native settings (on Linux a file
// below $XDG_CONFIG_HOME) with the configuration version, the application's
// and each main window's node in text form, and typed reads and writes of
// single keys, optionally made specific to an object by its name ("key@name").
// The same unit holds the world-language tables.

#include "vx/store/GNode.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QVariant>

#include <map>

class QSplitter;

namespace vx::qt {

class GSettings : public QSettings {
public:
    /// Created on the first call with the organisation and application names
    /// the Qt application holds then; lives until the process ends.
    static GSettings& instance();

    /// When set, preparing the application clears the store instead of
    /// checking its version.
    static bool flagDebug;

    void init() {}

    /// Reads "config/version" (99 when missing); when it is below `expected`,
    /// says so on standard output, clears the store if `clearIfOlder` and
    /// writes `expected`. Returns whether the stored version was older.
    bool check_update_config(unsigned int expected, bool clearIfOlder);
    unsigned int get_config_version();
    void set_config_version(unsigned int version);
    /// The version the last check found, before any update (0 before a check).
    unsigned int get_version() const { return versionFound; }
    unsigned int get_version_minimum() const { return versionExpected; }
    /// Removes every key and writes the store out at once.
    void clear_config();

    void set_node(const QString& key, const vx::store::GNode& node);
    /// Empty for a missing or empty key; as much as could be read of a damaged text.
    vx::store::GNode get_node(const QString& key);
    void set_app_node(const vx::store::GNode& node) { set_node(QStringLiteral("GApplication/app"), node); }
    vx::store::GNode get_app_node() { return get_node(QStringLiteral("GApplication/app")); }
    void set_window_node(const vx::store::GNode& node, const QString& name) {
        set_node(QStringLiteral("Window/") + name, node);
    }
    vx::store::GNode get_window_node(const QString& name) { return get_node(QStringLiteral("Window/") + name); }

    void set(const QString& key, const QVariant& value, const QObject* object = nullptr);
    void set(const QString& key, Qt::GlobalColor colour, const QObject* object = nullptr);

    /// The stored value when its type converts to T (T's zero value when the
    /// content does not), else `def`.
    template <typename T>
    T get(const QString& key, const T& def, const QObject* object = nullptr) {
        const QVariant stored = value(object_key(key, object), QVariant::fromValue(def));
        if (QMetaType::canConvert(stored.metaType(), QMetaType::fromType<T>())) {
            return qvariant_cast<T>(stored);
        }
        return def;
    }
    unsigned int get_uint(const QString& key, unsigned int def, const QObject* object = nullptr) {
        return get<unsigned int>(key, def, object);
    }
    int get_int(const QString& key, int def, const QObject* object = nullptr) { return get<int>(key, def, object); }
    float get_float(const QString& key, float def, const QObject* object = nullptr) {
        return get<float>(key, def, object);
    }
    double get_double(const QString& key, double def, const QObject* object = nullptr) {
        return get<double>(key, def, object);
    }
    /// `def` unless the stored value is a valid colour.
    QColor get_color(const QString& key, const QColor& def, const QObject* object = nullptr);

    void set_rect(const QString& key, const QRect& rect) { setValue(key, rect); }
    QRect get_rect(const QString& key, const QRect& def) { return value(key, def).toRect(); }
    void set_point(const QString& key, const QPoint& point) { setValue(key, point); }
    QPoint get_point(const QString& key, const QPoint& def) { return value(key, def).toPoint(); }
    void set_size(const QString& key, const QSize& size) { setValue(key, size); }
    QSize get_size(const QString& key, const QSize& def) { return value(key, def).toSize(); }

    void set_theme(unsigned int theme) { setValue(QStringLiteral("ui/theme"), theme); }
    unsigned int get_theme();
    void set_log_level(unsigned int level) { setValue(QStringLiteral("log/level"), level); }
    unsigned int get_log_level() { return get_uint(QStringLiteral("log/level"), 0); }

    // Splitter states are not kept; a missing splitter is still a fault.
    void save_splitter_state(QSplitter* splitter);
    void restore_splitter_state(QSplitter* splitter);

    /// "key@objectName" with an object (also for an empty name), else `key`.
    static QString object_key(const QString& key, const QObject* object);

    /// Writes what is pending to the file now and logs an error line naming
    /// the file and the cause when Qt reports one; the application object
    /// calls it as it goes, after the event loop that would have written it.
    void write_out();

protected:
    /// Qt writes the changes of a pass out on its update request; a file that
    /// cannot be written is reported then, while the game runs, not lost
    /// silently at exit.
    bool event(QEvent* event) override;

private:
    GSettings() = default;

    /// Logs an error line naming the file and the cause when Qt reports that
    /// writing the store out failed.
    void report_write_error();

    unsigned int versionFound = 0;
    unsigned int versionExpected = 0;
};

using LanguageMap = std::map<QString, QString>;
using LanguageList = QList<QPair<QString, QString>>;

/// All 185 two-letter ISO 639-1 codes with one English name each.
extern LanguageMap mapLang;
extern LanguageMap mapLang20;
void create_world_lang();
LanguageMap create_world_lang_20();
const LanguageMap& get_map_world_lang();
const LanguageMap& get_map_world_lang_20();
/// The 20 languages of a language selection, in its order.
LanguageList create_vector_world_lang_20();

}  // namespace vx::qt
