#pragma once

#include <QLayout>

#include <array>

namespace velkarion::ui {

// The main window's scrolling column: choices, input, tools and run row, results, actions. The
// choices, tools and actions take their natural height; the input and the results share what is
// left, the input never below one line and the results never below 160 pixels (both scaled with
// the text) nor below their own natural height, so a small window scrolls instead of squeezing
// them. A part's own minimum height
// (the notes panel beside the input) is kept too.
class ColumnLayout final : public QLayout
{
public:
    enum Part { Choices, Input, Tools, Results, Actions, PartCount };

    explicit ColumnLayout(QWidget *parent = nullptr);
    ~ColumnLayout() override;

    void setPart(Part part, QWidget *widget);
    // The scaled size of 14-point text divided by 14; 1 at the desktop's standard text size.
    void setTextScale(qreal scale);
    qreal textScale() const { return m_textScale; }
    // The height of the column's scrolling view; 0 while unknown.
    void setVisibleHeight(int height);

    // The heights of input and results for `available` pixels left after the natural parts.
    struct Split
    {
        int input = 0;
        int results = 0;
    };
    static Split split(int available, qreal textScale);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
    void setGeometry(const QRect &rect) override;

private:
    int naturalHeight(Part part, int width) const;
    int leastHeight(Part part) const;
    Split shares(int available, int width) const;
    int fixedHeight(int width) const;
    int gaps() const;

    std::array<QLayoutItem *, PartCount> m_parts {};
    qreal m_textScale = 1.0;
    int m_visibleHeight = 0;
};

} // namespace velkarion::ui
