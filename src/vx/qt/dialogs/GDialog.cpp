/*
 * Dialog base. gen_main_panel puts a new main panel alone into a vertical layout without margins,
 * owned by the dialog. The default ini fills it with sample content, and its "End" button closes
 * the dialog.
 */
#include "vx/qt/dialogs/GDialog.h"

#include "vx/log/pp.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GMainPanel.h"

#include <QVBoxLayout>

namespace vx::qt {

GDialog::GDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

GDialog::~GDialog() { vx::pp("GDialog::~GDialog"); }

GMainPanel* GDialog::gen_main_panel(GLAYOUT kind) {
    main_panel = new GMainPanel(kind);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main_panel, 0);
    // Zero spacing and margins let the panel reach the dialog's edges.
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    return main_panel;
}

void GDialog::ini() {
    gen_main_panel(GLAYOUT::VBOX);
    // Four placeholder buttons with no handlers bound.
    for (const char* caption : {"Ostrik", "Miskel", "Tavora", "Jelin"}) {
        main_panel->gen<GButton>(caption);
    }
    main_panel->gen_spacer_horz();
    auto* end = main_panel->gen<GButton>("End");
    end->listener_clicked = [this]() { close(); };
}

}  // namespace vx::qt
