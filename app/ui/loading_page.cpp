#include "ui/loading_page.h"

#include <QGridLayout>
#include <QProgressBar>

namespace velkarion::ui {

namespace {
constexpr int kIndicatorWidth = 160;
}

LoadingPage::LoadingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingPage"));
    auto *indicator = new QProgressBar(this);
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedWidth(kIndicatorWidth);
    auto *layout = new QGridLayout(this);
    layout->addWidget(indicator, 0, 0, Qt::AlignCenter);
}

} // namespace velkarion::ui
