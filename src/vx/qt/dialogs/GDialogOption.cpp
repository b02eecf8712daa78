/*
 * The log options dialog. ini copies the log panel's configuration and builds one control per
 * setting. Each control is preset from the copy before a lambda is bound that writes changes back
 * into the copy only. on_ok hands the copy to the panel, fires the font-size and auto-scroll
 * listeners and has the window sync its settings. Every close also deletes the dialog.
 */
#include "vx/qt/dialogs/GDialogOption.h"

#include "vx/log/GLogConfigure.h"
#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GCheckBox.h"
#include "vx/qt/components/GComboBox.h"
#include "vx/qt/components/GMainPanel.h"
#include "vx/qt/components/GPanelLogView.h"

#include <QStringList>

namespace vx::qt {

namespace {

// The combo index is set straight from config.logLevel, so this order must follow the numbering of
// the log levels.
const QStringList levelNames = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
// Only these sizes can be picked; when the configured size is not in the list, the combo stays on
// its first entry, "8".
const QStringList fontSizes = {"8", "9", "10", "11", "12", "13", "14", "15", "16"};
const char* const lineColour = "black";

}  // namespace

GDialogOption::GDialogOption(GMainWindow* parentWindow) : GDialog(parentWindow, Qt::WindowFlags()), window(parentWindow) {
    if (window == nullptr) {
        vx::nullPointerHandling("vx/qt/dialogs/GDialogOption", __LINE__, "parent == NULL");
    }
}

GDialogOption::~GDialogOption() = default;

void GDialogOption::ini() {
    setWindowTitle(QStringLiteral("Log Options"));
    // panLog is a QPointer, so on_ok finds it null when the panel was deleted while the dialog was
    // open.
    panLog = window->get_panel_log_view();
    if (panLog == nullptr) {
        vx::pp("WHAT, panLog == nullptr ?");
        vx::nullPointerHandling("vx/qt/dialogs/GDialogOption", __LINE__, "panLog == NULL");
    }
    config = panLog->get_log_config();
    // From here on any close, whether through Cancel, OK or the window frame, also deletes the
    // dialog and the edited copy with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    // Every initial state is set before its reaction is bound: building the
    // dialog changes nothing and logs nothing.
    gen_main_panel(GLAYOUT::VBOX);

    GPanel* rowLevel = main_panel->gen_pan_horz();
    rowLevel->gen_label(QStringLiteral("Log Level"));
    auto* level = rowLevel->gen<GComboBox>();
    level->addItems(levelNames);
    level->setCurrentIndex(static_cast<int>(config.logLevel));
    level->listener_text_changed += [this](const QString& text) {
        vx::pp("sLevel:$", text);
        // Any text the parser does not accept falls back to LEVEL_INFO.
        config.logLevel = vx::log::parse_log_level(text, vx::log::LEVEL_INFO);
    };

    GPanel* rowFont = main_panel->gen_pan_horz();
    rowFont->gen_label(QStringLiteral("Font Size"));
    auto* font = rowFont->gen<GComboBox>();
    font->addItems(fontSizes);
    const int fontIndex = fontSizes.indexOf(QString::number(config.fontSize));
    if (fontIndex >= 0) {
        font->setCurrentIndex(fontIndex);
    }
    font->listener_text_changed += [this](const QString& text) {
        vx::pp("GDialogOption....fontSize:$", text);
        // 0 for a text that is no number or does not fit.
        const unsigned int points = text.toUInt();
        // Sizes up to 19 are taken and larger ones leave the previous size in the copy; for
        // example, "16" is stored and "25" would not be.
        if (points <= 19) {
            config.fontSize = points;
        }
    };
    // The "Columns" label closes the font row; the column check boxes follow further down.
    rowFont->gen_label(QStringLiteral("Columns"));

    main_panel->gen_pan_horz()->gen_spacer_horz();

    GCheckBox* scroll = main_panel->gen_checkBox(
        QStringLiteral("Scroll Left Auto"), config.autoScrollHorz,
        QStringLiteral("Each new line in the logger automatically triggers horizontal scrolling to the left."));
    scroll->listener_toggled += [this](const bool& on) { config.autoScrollHorz = on; };

    main_panel->gen_horz_line_str(1, lineColour, QString());
    // Each column box starts from its bit in the copy's logControl mask and changes only that bit
    // when toggled.
    gen_column(main_panel, "number", vx::log::CONTROL_NUMBER);
    gen_column(main_panel, "time", vx::log::CONTROL_TIME);
    gen_column(main_panel, "abs time", vx::log::CONTROL_ABS_TIME);
    gen_column(main_panel, "log level", vx::log::CONTROL_LEVEL);
    gen_column(main_panel, "thread", vx::log::CONTROL_THREAD);
    main_panel->gen_horz_line_str(1, lineColour, QString());
    gen_column(main_panel, "micro seconds", vx::log::CONTROL_MICRO_SECONDS);
    main_panel->gen_spacer_vert();

    // Cancel only closes; the edited copy goes with the deleted dialog.
    auto* cancel = main_panel->gen<GButton>("Cancel");
    cancel->listener_clicked += [this]() {
        vx::pp("GDialogOption, Cancel");
        close();
    };
    auto* ok = main_panel->gen<GButton>("OK");
    ok->listener_clicked += [this]() { on_ok(); };
}

void GDialogOption::gen_column(GPanel* panel, const char* text, unsigned int bit) {
    GCheckBox* box = panel->gen_checkBox(QString::fromLatin1(text), config.logControl.is_set(bit), QString());
    // bit is captured by value, so each box keeps its own flag after gen_column returns.
    box->listener_toggled += [this, bit](const bool& on) { config.logControl.set_bits(bit, on); };
}

void GDialogOption::on_ok() {
    vx::pp("GDialogOption, OK");
    // The panel may have gone while the dialog was open; then there is
    // nothing left to configure.
    if (panLog != nullptr) {
        // The panel gets the whole configuration first, then the listeners hear the font size and
        // the scroll setting, and only then is the window's sync called.
        panLog->set_log_config(config);
        listener_font_size.fire_event(config.fontSize, vx::FIRE_EVENT::DIRECT);
        listener_auto_scroll.fire_event(config.autoScrollHorz, vx::FIRE_EVENT::DIRECT);
        window->sync_win_settings(true);
    }
    // Closes in both cases, which also deletes the dialog.
    close();
}

}  // namespace vx::qt
