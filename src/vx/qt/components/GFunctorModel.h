#pragma once
// A list model whose rows are named callbacks: the combo box shows the names
// and runs the callback of the entry the user selects.

#include "vx/listener/GFunctor.h"

#include <QAbstractListModel>
#include <QList>
#include <QModelIndex>
#include <QVariant>

namespace vx::qt {

class GFunctorModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit GFunctorModel(QObject* parent = nullptr);
    ~GFunctorModel() override;

    /// The number of entries; 0 below a valid parent (it is a flat list).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// The entry's name for Qt::DisplayRole; an invalid value for any other
    /// role or a row outside the list.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Replaces every entry (a model reset).
    void set_functors(const QList<vx::GFunctor>& list);
    /// Appends one entry as a new last row.
    void add_functor(const vx::GFunctor& functor);
    /// The entry of `row`, or null for a row outside the list.
    const vx::GFunctor* get_functor_at(int row) const;
    /// Runs the callback of `row` when the row exists and has one.
    void trigger_at(int row) const;

private:
    QList<vx::GFunctor> functors;
};

}  // namespace vx::qt
