#pragma once

#include <QFrame>

namespace velkarion::ui {

// A rounded card with the result-card border: the card accent, or the primary colour a little
// wider when selected. Paints itself because style sheets cannot draw fractional borders.
class CardFrame final : public QFrame
{
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};

} // namespace velkarion::ui
