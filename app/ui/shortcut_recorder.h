#pragma once

#include <QCoroTask>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velkarion::ui {

// What the recorder works on: the shortcut of the edited configuration and the host.
struct ShortcutRecorderHooks
{
    // The edited configuration's shortcut.
    std::function<QVariantMap()> current;
    // Stores a registered shortcut in the edited configuration.
    std::function<void(QVariantMap)> store;
    // Registers `spec` with the host (after `previous`); true when it is registered now.
    std::function<QCoro::Task<bool>(QVariantMap spec, std::optional<QVariantMap> previous)> change;
    // True when a change starts, false when it ends.
    std::function<void(bool)> busy;
};

// The "Global shortcut" row: a button that records a key combination, registers it at once and
// keeps it only when the host accepted it. UI thread.
class ShortcutRecorder final : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutRecorder(ShortcutRecorderHooks hooks, QWidget *parent = nullptr);

    bool isRecording() const { return m_recording; }
    bool isBusy() const { return m_busy; }
    QPushButton *button() const { return m_button; }
    QPushButton *resetButton() const { return m_reset; }
    QLabel *message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }

    void retranslate();

Q_SIGNALS:
    // A change has ended (for tests).
    void changeEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void toggleRecording();
    void showMessage(const QString &text, bool error);
    QCoro::Task<void> apply(QVariantMap spec);
    void refresh();

    ShortcutRecorderHooks m_hooks;
    bool m_recording = false;
    bool m_busy = false;
    QString m_messageText;
    bool m_messageIsError = false;
    // Which catalog message is shown, so a language change can redraw it.
    enum class Message { None, NeedsModifier, Set, Refused, Failure } m_messageKind = Message::None;

    QLabel *m_label = nullptr;
    QPushButton *m_button = nullptr;
    QPushButton *m_reset = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace velkarion::ui
