#pragma once
// A combo box that reports its current text and index through listeners and
// can list named callbacks: selecting such an entry runs its callback.

#include "vx/listener/GFunctor.h"
#include "vx/listener/Listener.h"

#include <QComboBox>
#include <QMetaObject>
#include <QString>

#include <functional>

namespace vx::qt {

class GFunctorModel;

class GComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit GComboBox(QWidget* parent = nullptr);
    ~GComboBox() override;

    /// Appends a named callback. The first call replaces the combo box's
    /// model by a functor model the combo box owns; since Qt makes the first
    /// row of an empty combo box current, the first entry runs at once.
    void add_functor(const vx::GFunctor& functor);
    void add_functor(const QString& name, std::function<void()> callback);
    /// Lists the entries of `model` (kept by the caller) and runs the one
    /// that becomes current. A null model is fatal.
    void set_functor_model(GFunctorModel* model);

    vx::Listener<QString> listener_text_changed;
    vx::Listener<int> listener_index_changed;

private:
    void attach(GFunctorModel* model);

    // Selection runs entries of the attached functor model only.
    QMetaObject::Connection selection;
};

}  // namespace vx::qt
