/*
 * Shows a bare page with a title, a hint and a status line that its owner fills through setStatus.
 */
#include "ui/placeholder_main_page.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velkarion::ui {

namespace {
constexpr int kMargin = 32;
constexpr qreal kTitleScale = 1.6;
} // namespace

PlaceholderMainPage::PlaceholderMainPage(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_hint(new QLabel(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("placeholderMainPage"));
    QFont titleFont = m_title->font();
    // Relative to the label's own font: 10 points become 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * kTitleScale);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_hint->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_title);
    layout->addWidget(m_hint);
    // Pushes the status line to the bottom edge.
    layout->addStretch();
    layout->addWidget(m_status);
    retranslate();
}

void PlaceholderMainPage::setStatus(const QString &text) { m_status->setText(text); }

QString PlaceholderMainPage::status() const { return m_status->text(); }

// Run by the constructor and again on each language change. The status is left alone, since its
// text comes from the caller and cannot be translated here.
void PlaceholderMainPage::retranslate()
{
    m_title->setText(QStringLiteral("Velkarion"));
    m_hint->setText(tr("Result appears here"));
}

void PlaceholderMainPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still gets the event after the texts are renewed.
    QWidget::changeEvent(event);
}

} // namespace velkarion::ui
