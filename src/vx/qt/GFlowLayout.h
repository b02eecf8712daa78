#pragma once
// Places its items left to right and starts a new row when the next item
// does not fit the width, like words in a line of text. Negative spacings
// come from the style when the layout is laid out.

#include <QLayout>
#include <QList>
#include <QRect>
#include <QStyle>

namespace vx {

class GFlowLayout : public QLayout {
public:
    explicit GFlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit GFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~GFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    /// Rows grow sideways; the height follows the width.
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    /// Places the items (unless `testOnly`) and returns the height they need.
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> itemList;
    int hSpace;
    int vSpace;
};

}  // namespace vx
