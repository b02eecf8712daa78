/*
 * Holds an ordered list of named callbacks as a flat Qt list model. Row numbers are list positions
 * and the display text is the name. Every change is bracketed by Qt's reset or insert
 * notifications, so attached views update. trigger_at runs a row's callback.
 */
#include "vx/qt/components/GFunctorModel.h"

namespace vx::qt {

GFunctorModel::GFunctorModel(QObject* parent) : QAbstractListModel(parent) {}

GFunctorModel::~GFunctorModel() = default;

int GFunctorModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets 0, so views never treat a row as having children.
    return parent.isValid() ? 0 : static_cast<int>(functors.size());
}

QVariant GFunctorModel::data(const QModelIndex& index, int role) const {
    const vx::GFunctor* functor = index.isValid() ? get_functor_at(index.row()) : nullptr;
    if (functor == nullptr || role != Qt::DisplayRole) {
        return {};
    }
    return functor->name;
}

void GFunctorModel::set_functors(const QList<vx::GFunctor>& list) {
    beginResetModel();
    functors = list;
    endResetModel();
}

void GFunctorModel::add_functor(const vx::GFunctor& functor) {
    // The new row's number is the old size, so the insert notification names exactly the appended
    // row.
    const int row = static_cast<int>(functors.size());
    beginInsertRows(QModelIndex(), row, row);
    functors.append(functor);
    endInsertRows();
}

const vx::GFunctor* GFunctorModel::get_functor_at(int row) const {
    // Also covers -1, which a view reports when no row is current.
    if (row < 0 || row >= functors.size()) {
        return nullptr;
    }
    return &functors.at(row);
}

void GFunctorModel::trigger_at(int row) const {
    const vx::GFunctor* functor = get_functor_at(row);
    if (functor == nullptr || !functor->callback) {
        return;
    }
    // A copy: the callback may change the list it came from.
    const std::function<void()> callback = functor->callback;
    callback();
}

}  // namespace vx::qt
