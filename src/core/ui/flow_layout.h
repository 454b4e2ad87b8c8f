/*
 * Declares a wrapping layout whose height depends on its width; parent layouts learn this through
 * hasHeightForWidth() and ask heightForWidth() for the height of the rows they need.
 */
#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and wraps onto further lines when the width runs out.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int hSpacing = 10, int vSpacing = 10);
    ~FlowLayout() override;

    // invalidate() makes the owning widget lay out again so the new alignment shows; doLayout()
    // reads only right and horizontal centre, and anything else is treated as left.
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; invalidate(); }

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const { return m_hSpacing; }
    int verticalSpacing() const { return m_vSpacing; }
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
