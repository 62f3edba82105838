#pragma once

#include <QWidget>

namespace velkarion::ui {

// Shown while start-up works: only a centred busy indicator.
class LoadingPage final : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingPage(QWidget *parent = nullptr);
};

} // namespace velkarion::ui
