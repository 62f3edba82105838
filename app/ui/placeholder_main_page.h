#pragma once

#include <QWidget>

class QLabel;

namespace velkarion::ui {

// The main page until the workspace screens exist: the product name and the status line.
class PlaceholderMainPage final : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderMainPage(QWidget *parent = nullptr);

    void setStatus(const QString &text);
    QString status() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace velkarion::ui
