/*
 * Holds the settings store's first write back until the window paints. A filter on the store
 * swallows its UpdateRequest and marks it held, and a filter on the window waits for the first
 * Paint. Then both filters are removed and the held request is sent again from a queued call. The
 * destructor sends any request still held.
 */
#include "kestrun/v5/SettingsAfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace kestrun::v5 {

namespace {

/// Qt's own request to write the store out, which it posts after a change.
void write_out(QSettings& settings) {
    // The filter is gone by the time this runs, so the request reaches the store and makes it
    // write itself out.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&settings, &request);
}

}  // namespace

SettingsAfterFirstFrame::SettingsAfterFirstFrame(QSettings& settings, QWidget& window)
    : settings(settings), window(window) {
    settings.installEventFilter(this);
    window.installEventFilter(this);
}

SettingsAfterFirstFrame::~SettingsAfterFirstFrame() {
    // The filters are removed here only when release never ran, since release removes them itself.
    if (watching) {
        settings.removeEventFilter(this);
        window.removeEventFilter(this);
    }
    if (held) {
        held = false;
        write_out(settings);
    }
}

bool SettingsAfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &settings && event->type() == QEvent::UpdateRequest) {
        held = true;
        // Swallowing the request keeps the store from writing until release.
        return true;
    }
    if (watched == &window && event->type() == QEvent::Paint) {
        release();
    }
    // The paint itself always goes on; only the store's requests are swallowed.
    return false;
}

void SettingsAfterFirstFrame::release() {
    watching = false;
    settings.removeEventFilter(this);
    window.removeEventFilter(this);
    // With no request held at the first paint there is nothing to send, and later writes go out as
    // usual.
    if (!held) {
        return;
    }
    // Queued: the children of the window paint in this same pass.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (held) {
                held = false;
                write_out(settings);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace kestrun::v5
