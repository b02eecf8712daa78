/*
 * Message boxes that do not block. Each constructor connects the dialog's finished, rejected and
 * accepted signals to listeners. The static helpers build a fixed-size box with the given icon,
 * buttons and modality, copy the parent's palette and show it without waiting. The caller binds
 * the listeners on the returned box.
 */
#include "vx/qt/dialogs/GMessageBox.h"

#include "vx/log/pp.h"

namespace vx::qt {

namespace {

// A fixed-size dialog window, as every box of the helpers gets.
constexpr Qt::WindowFlags boxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

}  // namespace

GMessageBox::GMessageBox(QWidget* parent) : QMessageBox(parent) { prepare_listener(); }

GMessageBox::GMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags) {
    prepare_listener();
}

GMessageBox::~GMessageBox() = default;

void GMessageBox::prepare_listener() {
    // With this as the context object, each connection ends when the box is deleted.
    connect(this, &QDialog::finished, this,
            [this](int result) { listener_finished.fire_event(result, vx::FIRE_EVENT::DIRECT); });
    connect(this, &QDialog::rejected, this,
            [this]() { listener_rejected.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); });
    connect(this, &QDialog::accepted, this,
            [this]() { listener_accepted.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT); });
}

// Logs only the call, not the text, unlike show_error.
GMessageBox* GMessageBox::show_info(QWidget* parent, const QString& title, const QString& text) {
    vx::pp("GMessageBox::show_info");
    // An information box leaves the window usable while it is open.
    return show_box(QMessageBox::Information, title, text, QMessageBox::Ok, parent, Qt::NonModal);
}

GMessageBox* GMessageBox::show_error(QWidget* parent, const QString& title, const QString& text) {
    vx::pp("GMessageBox::show_error:$", text);
    return show_box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent, Qt::ApplicationModal);
}

GMessageBox* GMessageBox::ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::Icon icon) {
    return show_box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent, Qt::ApplicationModal);
}

GMessageBox* GMessageBox::show_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons, QWidget* parent,
                                   Qt::WindowModality modality) {
    // The box becomes a child of parent and is deleted with it; with a null parent it has no
    // owner.
    auto* box = new GMessageBox(icon, title, text, buttons, parent, boxFlags);
    // QMessageBox gives itself plain dialog flags when its modality changes.
    box->setWindowModality(modality);
    box->setWindowFlags(boxFlags);
    // Without a parent the box keeps the application palette.
    if (parent != nullptr) {
        box->setPalette(parent->palette());
    }
    // show returns at once; the answer arrives later through the listeners.
    box->show();
    return box;
}

}  // namespace vx::qt
