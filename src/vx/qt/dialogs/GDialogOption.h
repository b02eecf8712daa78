#pragma once
// The modal "Log Options" dialog of a main window: edits a copy of the
// configuration of that window's log panel (level, font size, horizontal
// scrolling, prefix columns). "OK" writes the copy into the panel and has the
// window store it; "Cancel" or any other close drops it. The process-wide log
// level is never touched.

#include "vx/listener/Listener.h"
#include "vx/log/GLog.h"
#include "vx/qt/dialogs/GDialog.h"

#include <QPointer>

namespace vx::qt {

class GMainWindow;
class GPanel;
class GPanelLogView;

class GDialogOption : public GDialog {
    Q_OBJECT

public:
    /// A null window is fatal.
    explicit GDialogOption(GMainWindow* window);
    ~GDialogOption() override;

    /// Builds the content from the window's log panel; a window without one
    /// is fatal. Deletes itself when closed and is modal.
    void ini() override;

    /// Fired by "OK" with the panel's new font size, then listener_auto_scroll.
    vx::Listener<unsigned int> listener_font_size;
    vx::Listener<bool> listener_auto_scroll;

    GMainWindow* window = nullptr;
    /// The edited copy.
    vx::log::LogConfig config;

private:
    void gen_column(GPanel* panel, const char* text, unsigned int bit);
    void on_ok();

    QPointer<GPanelLogView> panLog;
};

}  // namespace vx::qt
