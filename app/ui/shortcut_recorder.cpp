#include "ui/shortcut_recorder.h"

#include "core/errors.h"
#include "desktop/shortcut.h"
#include "ui/key_symbols.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace velkarion::ui {

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Velkarion", source);
}

} // namespace

ShortcutRecorder::ShortcutRecorder(ShortcutRecorderHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setFixedWidth(148);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("shortcutButton"));
    m_button->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, &ShortcutRecorder::toggleRecording);
    m_reset = new QPushButton(this);
    m_reset->setObjectName(QStringLiteral("shortcutResetButton"));
    setRole(m_reset, role::kText);
    connect(m_reset, &QPushButton::clicked, this, [this] { apply(desktop::defaultHotkeySpec()); });
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("shortcutMessage"));
    m_message->setMaximumWidth(300);
    m_message->setWordWrap(true);
    QFont small = m_message->font();
    small.setPixelSize(12);
    m_message->setFont(small);
    setRole(m_message, role::kSecondary);
    layout->addWidget(m_label);
    layout->addWidget(m_button);
    layout->addWidget(m_reset);
    layout->addWidget(m_message);
    // The row keeps to the left: the button does not grow when the message is hidden.
    layout->addStretch(1);
    retranslate();
}

void ShortcutRecorder::retranslate()
{
    m_label->setText(text("Global shortcut"));
    m_reset->setText(text("Reset to default"));
    switch (m_messageKind) {
    case Message::NeedsModifier:
        m_messageText = text("Add a modifier such as Alt or Ctrl");
        break;
    case Message::Set:
        m_messageText = text("Shortcut set");
        break;
    case Message::Refused:
        m_messageText = text("Another program is using that shortcut");
        break;
    case Message::None:
    case Message::Failure:
        break;
    }
    refresh();
}

void ShortcutRecorder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_label)
        retranslate();
    QWidget::changeEvent(event);
}

void ShortcutRecorder::refresh()
{
    const QVariantMap current = m_hooks.current();
    const QString shown = desktop::hotkeyDisplayString(current);
    m_button->setText(m_recording ? text("Press the shortcut…") : shown);
    m_button->setEnabled(!m_busy);
    m_reset->setVisible(shown != desktop::hotkeyDisplayString(desktop::defaultHotkeySpec()));
    m_reset->setEnabled(!m_busy);
    m_message->setText(m_messageText);
    m_message->setVisible(!m_messageText.isEmpty());
    const char *wanted = m_messageIsError ? role::kError : role::kSecondary;
    if (m_message->property(role::kProperty).toByteArray() != wanted) {
        setRole(m_message, wanted);
        m_message->style()->unpolish(m_message);
        m_message->style()->polish(m_message);
    }
}

void ShortcutRecorder::showMessage(const QString &message, bool error)
{
    m_messageText = message;
    m_messageIsError = error;
    refresh();
}

void ShortcutRecorder::toggleRecording()
{
    m_recording = !m_recording;
    m_messageKind = Message::None;
    showMessage(QString(), false);
    m_button->setFocus(Qt::OtherFocusReason);
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_button || !m_recording
        || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride
            && event->type() != QEvent::KeyRelease))
        return QWidget::eventFilter(watched, event);
    // While recording, every key belongs to the recorder (no dialog default button, no Escape
    // closing the dialog).
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    if (event->type() == QEvent::KeyRelease || m_busy)
        return true;
    if (key->key() == Qt::Key_Escape) {
        m_recording = false;
        m_messageKind = Message::None;
        showMessage(QString(), false);
        return true;
    }
    const Qt::KeyboardModifiers held = key->modifiers();
    const desktop::RecordedKey recorded = desktop::recordKey(
        key->key(), held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
        held.testFlag(Qt::MetaModifier), held.testFlag(Qt::ShiftModifier), keySymbols(*key));
    switch (recorded.kind) {
    case desktop::RecordedKey::Kind::Ignored:
        break;
    case desktop::RecordedKey::Kind::NeedsModifier:
        m_messageKind = Message::NeedsModifier;
        showMessage(text("Add a modifier such as Alt or Ctrl"), true);
        break;
    case desktop::RecordedKey::Kind::Spec:
        apply(recorded.spec);
        break;
    }
    return true;
}

QCoro::Task<void> ShortcutRecorder::apply(QVariantMap spec)
{
    if (m_busy)
        co_return;
    QPointer<ShortcutRecorder> self(this);
    std::optional<QVariantMap> previous = m_hooks.current();
    m_recording = false;
    m_busy = true;
    m_messageKind = Message::None;
    m_messageText.clear();
    refresh();
    if (m_hooks.busy)
        m_hooks.busy(true);
    bool registered = false;
    QString failure;
    try {
        registered = co_await m_hooks.change(spec, previous);
    } catch (...) {
        failure = core::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_messageKind = Message::Failure;
        m_messageText = failure;
        m_messageIsError = true;
    } else if (registered) {
        m_hooks.store(spec);
        m_messageKind = Message::Set;
        m_messageText = text("Shortcut set");
        m_messageIsError = false;
    } else {
        m_messageKind = Message::Refused;
        m_messageText = text("Another program is using that shortcut");
        m_messageIsError = true;
    }
    m_busy = false;
    refresh();
    if (m_hooks.busy)
        m_hooks.busy(false);
    Q_EMIT changeEnded();
}

} // namespace velkarion::ui
