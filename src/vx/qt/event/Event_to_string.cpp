#include "vx/qt/event/Event_to_string.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QThread>

#include <utility>

namespace vx::qt::event {

namespace {

QString hex_address(const void* p) {
    return QString::number(reinterpret_cast<quintptr>(p), 16);
}

// The event types the log names; every other value is reported as an
// unnamed event, also Qt's internal ones that come and go between versions.
constexpr std::pair<int, int> kNamedTypes[] = {
    {0, 27},    {31, 31},   {33, 40},   {42, 43},   {50, 52},   {60, 64},   {68, 69},
    {71, 71},   {73, 83},   {87, 106},  {109, 118}, {120, 129}, {131, 132}, {152, 152},
    {154, 189}, {192, 200}, {202, 218}, {1000, 1000},
};

bool is_named_type(int t) {
    for (const auto& [first, last] : kNamedTypes) {
        if (t >= first && t <= last) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString obj_to_string(QObject* o) {
    if (o == nullptr) {
        return QStringLiteral("QObject(nullptr)");
    }
    QString text = QStringLiteral("ptr=%1").arg(hex_address(o));
    text += QStringLiteral(", type=%1").arg(QString::fromLatin1(o->metaObject()->className()));
    if (!o->objectName().isEmpty()) {
        text += QStringLiteral(", name=%1").arg(o->objectName());
    }
    if (QObject* parent = o->parent()) {
        text += QStringLiteral(", parent=%1@%2")
                    .arg(QString::fromLatin1(parent->metaObject()->className()), hex_address(parent));
    }
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        text += QStringLiteral(", thread=%1").arg(hex_address(o->thread()));
    }
    return text;
}

QString to_string(QEvent* e) {
    if (e == nullptr) {
        return QStringLiteral("QEvent==nullptr");
    }
    return to_string(e->type());
}

QString to_string(QEvent::Type t) {
    const int value = static_cast<int>(t);
    if (value >= 1001) {
        return QStringLiteral("Q-X-Event");
    }
    if (!is_named_type(value)) {
        return QStringLiteral("Q-Other-Event");
    }
    // Where two names share a value, valueToKey gives the one Qt declares
    // first, which is the name the log uses.
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(value);
    return name != nullptr ? QString::fromLatin1(name) : QStringLiteral("Q-Other-Event");
}

}  // namespace vx::qt::event
