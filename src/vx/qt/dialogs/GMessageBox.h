#pragma once
// A message box that answers through listeners instead of a blocking exec():
// the static helpers create the box, show it and return it at once, and the
// caller binds the listeners right after.

#include "vx/listener/Listener.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace vx::qt {

class GMessageBox : public QMessageBox {
    Q_OBJECT

public:
    explicit GMessageBox(QWidget* parent);
    GMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons, QWidget* parent, Qt::WindowFlags flags);
    ~GMessageBox() override;

    /// Connects finished, rejected and accepted to their listeners; the
    /// constructors do it.
    void prepare_listener();

    // Each shows a new box, child of `parent` with its palette, and returns it
    // without waiting; the box is hidden, not deleted, when it is answered.
    // Only the information box leaves the other windows usable meanwhile.
    static GMessageBox* show_info(QWidget* parent, const QString& title, const QString& text);
    static GMessageBox* show_error(QWidget* parent, const QString& title, const QString& text);
    /// Yes answers through listener_accepted, No through listener_rejected.
    static GMessageBox* ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                                   QMessageBox::Icon icon);

    /// The dialog's result, after listener_accepted or listener_rejected.
    vx::Listener<int> listener_finished;
    vx::Listener<vx::NO_PAYLOAD> listener_accepted;
    vx::Listener<vx::NO_PAYLOAD> listener_rejected;

private:
    static GMessageBox* show_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QWidget* parent, Qt::WindowModality modality);
};

}  // namespace vx::qt
