/*
 * Converts between std::string and QString, writes and parses comma-separated geometry texts,
 * folds numbers into ranges and describes variants in one line. The three geometry parsers share
 * read_ints, which splits at commas and reads whole decimal numbers, and they give back the
 * caller's default on any failure. Byte arrays are printed as signed decimals through signed_byte.
 */
#include "vx/convert/convert.h"

#include "vx/store/GType.h"
#include "vx/str/xprint.h"

#include <QMetaType>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vx::convert {

namespace {

// Splits at commas (empty parts dropped) and reads exactly `count` whole
// numbers; false when the count or any number is wrong.
bool read_ints(const QString& text, qsizetype count, int* values) {
    // Blank parts are kept: "3, ,4" yields three parts and fails a count of two, while "3,,4"
    // yields two parts and reads 3 and 4.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != count) {
        return false;
    }
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        // Blanks around each number are dropped before reading; a fraction, other text or a value
        // beyond the int range makes ok false.
        values[i] = parts[i].trimmed().toInt(&ok, 10);
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string signed_byte(char byte) {
    // The byte goes through signed char first, so 0xFF prints as -1 and 0x7F as 127.
    return vx::str::to_string(static_cast<int>(static_cast<signed char>(byte)));
}

}  // namespace

QString to_string(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }

std::string to_std_string(const QString& text) { return text.toStdString(); }

QString to_string(const QRect& rect) { return to_string(vx::str::xprintF(0, "$", rect)); }

QString to_string(const QPoint& point) { return to_string(vx::str::xprintF(0, "$,$", point.x(), point.y())); }

QString to_string(const QSize& size) { return to_string(vx::str::xprintF(0, "$,$", size.width(), size.height())); }

QPoint QPoint_from_string(const QString& text, const QPoint& def) {
    int v[2];
    return read_ints(text, 2, v) ? QPoint(v[0], v[1]) : def;
}

QSize QSize_from_string(const QString& text, const QSize& def) {
    int v[2];
    return read_ints(text, 2, v) ? QSize(v[0], v[1]) : def;
}

QRect QRect_from_string(const QString& text, const QRect& def) {
    int v[4];
    if (!read_ints(text, 4, v)) {
        return def;
    }
    // QRect keeps the right and bottom edges, which must fit an int too. They
    // are computed here in 64 bits: QRect's own constructor adds the size
    // before it subtracts the one, which overflows for an edge at INT_MAX.
    const qint64 right = qint64(v[0]) + v[2] - 1;
    const qint64 bottom = qint64(v[1]) + v[3] - 1;
    const auto fits = [](qint64 edge) {
        return edge >= std::numeric_limits<int>::min() && edge <= std::numeric_limits<int>::max();
    };
    // Example: "10,20,30,40" gives right 39 and bottom 59; "2147483647,0,2,1" gives right
    // 2147483648, which does not fit, so def comes back.
    if (!fits(right) || !fits(bottom)) {
        return def;
    }
    return QRect(QPoint(v[0], v[1]), QPoint(static_cast<int>(right), static_cast<int>(bottom)));
}

bool bool_from_string(const QString& text, bool def) {
    // Blanks are trimmed and case is folded first, so " Yes " reads as true.
    const QString word = text.trimmed().toLower();
    if (word == u"1" || word == u"true" || word == u"yes" || word == u"on") {
        return true;
    }
    if (word == u"0" || word == u"false" || word == u"no" || word == u"off") {
        return false;
    }
    return def;
}

std::string to_std_string(const QByteArray& bytes, unsigned int max) {
    const qsizetype n = bytes.size();
    std::string text = vx::str::xprintF(0, "[$] = {", static_cast<long long>(n));
    // Up to max bytes are printed whole: n = 3 and max = 4 with bytes 1, 2, 255 give "[3] = {1, 2,
    // -1}".
    if (n <= static_cast<qsizetype>(max)) {
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0) {
                text += ", ";
            }
            text += signed_byte(bytes[i]);
        }
    } else {
        // Longer arrays keep max/2 bytes from each end: n = 10 and max = 4 keep bytes 0, 1 and 8,
        // 9, as "[10] = {b0, b1, ...,b8, b9}".
        const qsizetype half = max / 2;
        for (qsizetype i = 0; i < half; ++i) {
            text += signed_byte(bytes[i]);
            text += ", ";
        }
        text += "...,";
        for (qsizetype i = n - half; i < n; ++i) {
            if (i > n - half) {
                text += ", ";
            }
            text += signed_byte(bytes[i]);
        }
    }
    text += "}";
    return text;
}

int to_int(double value) {
    // lround is undefined for values it cannot represent; keep to int's range.
    if (std::isnan(value)) {
        return 0;
    }
    // The int limits are exact doubles, so 3e9 clamps to INT_MAX and -3e9 to INT_MIN before lround
    // sees them.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(std::lround(value));
}

int get_compass_degrees(int degrees) {
    // One turn is added to a negative value before the remainder: -90 becomes 270, 450 becomes 90,
    // and -400 becomes -40 % 360 = -40.
    if (degrees < 0) {
        degrees += 360;
    }
    return degrees % 360;
}

QString to_qstring_basic_info(const QVariant& value) {
    const QMetaType type = value.metaType();
    const bool valid = type.isValid();
    QString text = valid ? QStringLiteral("{") : QStringLiteral("QVariant{valid=false,");
    if (value.isNull()) {
        text += QStringLiteral(", null=true,");
    }
    const char* name = type.name();
    if (name == nullptr) {
        text += QStringLiteral("<unknown type>");
    } else if (qstrcmp(name, "virn::store::GType") == 0) {
        text += QStringLiteral("GType");
    } else {
        text += QString::fromUtf8(name);
    }
    // Branches are tried in order: byte arrays show their size only, then any type Qt converts to
    // QString shows its text in quotes.
    if (valid) {
        if (type == QMetaType::fromType<QByteArray>()) {
            text += vx::str::qprintF(", size:$", static_cast<long long>(value.toByteArray().size()));
        } else if (QMetaType::canConvert(type, QMetaType::fromType<QString>())) {
            text += QStringLiteral(", value:\"") + value.toString() + QLatin1Char('"');
        } else if (type == QMetaType::fromType<vx::store::GType>()) {
            text += QStringLiteral(":(") + value.value<vx::store::GType>().to_string() + QLatin1Char(')');
        } else {
            text += QStringLiteral(", value=<not convertible to QString>");
        }
    }
    text += QLatin1Char('}');
    return text;
}

std::string to_string_basic_info(const QVariant& value) {
    // Up to the first NUL byte, as every other text of this family.
    return std::string(to_qstring_basic_info(value).toUtf8().constData());
}

}  // namespace vx::convert
