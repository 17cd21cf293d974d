#pragma once

#include <QLayout>
#include <QList>

// The actions row of dialogs and sheets, a layout (so the actions, and the
// shadows they paint around themselves, belong to the widget it lays out).
// One action fills the width; two share it; three share one row from a width
// of 360, and below it the first two share a row above the third, which fills
// the width. Actions after the third are not shown: they are deleted. In
// right-to-left layout the first action stands at the right.
class AppActionBar : public QLayout
{
    Q_OBJECT
public:
    static constexpr int kOneRowWidth = 360;
    static constexpr int kMaxActions = 3;

    explicit AppActionBar(const QList<QWidget *> &actions, int spacing = 10, int height = 40);
    ~AppActionBar() override;

    // True when the actions take two rows at that width.
    bool isTwoRows(int width) const;
    int rowHeight() const { return m_height; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> m_items;
    int m_height;
};
