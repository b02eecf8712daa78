#include "vx/qt/components/GComboBox.h"

#include "vx/log/fatal.h"
#include "vx/qt/components/GFunctorModel.h"

namespace vx::qt {

GComboBox::GComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { listener_text_changed.fire_event(text, FIRE_EVENT::DIRECT); });
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { listener_index_changed.fire_event(index, FIRE_EVENT::DIRECT); });
}

GComboBox::~GComboBox() = default;

void GComboBox::add_functor(const vx::GFunctor& functor) {
    auto* functors = qobject_cast<GFunctorModel*>(model());
    if (functors == nullptr) {
        // The combo box is the parent: Qt deletes it with the combo box or
        // when another model replaces it.
        functors = new GFunctorModel(this);
        attach(functors);
    }
    functors->add_functor(functor);
}

void GComboBox::add_functor(const QString& name, std::function<void()> callback) {
    add_functor(vx::GFunctor{name, std::move(callback)});
}

void GComboBox::set_functor_model(GFunctorModel* model) {
    if (model == nullptr) {
        vx::nullPointerHandling("vx/qt/components/GComboBox", 129, QStringLiteral("pModel == NULL"));
    }
    attach(model);
}

void GComboBox::attach(GFunctorModel* functors) {
    // Connected before the model is set, so that the current index Qt
    // chooses for a filled model already runs its entry.
    disconnect(selection);
    selection = connect(this, &QComboBox::currentIndexChanged, functors,
                        [functors](int index) { functors->trigger_at(index); });
    setModel(functors);
}

}  // namespace vx::qt
