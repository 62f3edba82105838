// A small application with text fields for the desktop tests: a line edit, a multi-line editor
// and a password field, driven by lines on standard input and answering on standard output.
// With --no-accessibility it exposes nothing to assistive tools, as most applications on a
// default desktop do.
//
//   focus NAME | set NAME TEXT | fill editor LINES | select NAME START END | text NAME
//   selection NAME | clipboard | copy TEXT
//   active | accessible | freeze MILLISECONDS | quit
//
// Options: --rows N puts N labels before the fields, as a long chat history or list does;
// --plain leaves the toolkit's accessibility to the desktop's switch, as a user's application.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

} // namespace

int main(int argc, char **argv)
{
    int rows = 0;
    bool plain = false;
    bool accessible = true;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--plain") == 0)
            plain = true;
        else if (qstrcmp(argv[i], "--no-accessibility") == 0)
            accessible = false;
        else if (qstrcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = QByteArray(argv[++i]).toInt();
    }
    if (!accessible) {
        // The toolkit finds no accessibility bus, whatever the desktop has switched on.
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        qunsetenv("AT_SPI_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else if (plain) {
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    } else {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Text target"));
    auto *layout = new QVBoxLayout(&window);
    if (rows > 0) {
        auto *history = new QWidget;
        auto *lines = new QVBoxLayout(history);
        for (int i = 0; i < rows; ++i)
            lines->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
        auto *scroll = new QScrollArea(&window);
        scroll->setWidget(history);
        layout->addWidget(scroll);
    }
    auto *line = new QLineEdit(&window);
    line->setAccessibleName(QStringLiteral("line"));
    auto *editor = new QPlainTextEdit(&window);
    editor->setAccessibleName(QStringLiteral("editor"));
    auto *password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("password"));
    layout->addWidget(line);
    layout->addWidget(editor);
    layout->addWidget(password);
    window.resize(400, 300);
    window.show();

    const auto field = [&](const QString &name) -> QWidget * {
        if (name == QLatin1String("line"))
            return line;
        if (name == QLatin1String("editor"))
            return editor;
        return password;
    };
    const auto textOf = [&](const QString &name) {
        return name == QLatin1String("editor") ? editor->toPlainText() : static_cast<QLineEdit *>(field(name))->text();
    };

    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (got <= 0) {
            app.quit();
            return;
        }
        static QByteArray pending;
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            const QStringList words = command.split(QLatin1Char(' '));
            const QString verb = words.value(0);
            const QString name = words.value(1);
            if (verb == QLatin1String("focus")) {
                window.activateWindow();
                field(name)->setFocus();
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("set")) {
                const QString text = command.section(QLatin1Char(' '), 2);
                if (name == QLatin1String("editor"))
                    editor->setPlainText(text);
                else
                    static_cast<QLineEdit *>(field(name))->setText(text);
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("fill")) {
                // Many short lines, which the editor lays out quickly, unlike one long line.
                const QString line(99, QLatin1Char('x'));
                QStringList lines;
                for (int i = words.value(2).toInt(); i > 0; --i)
                    lines << line;
                editor->setPlainText(lines.join(QLatin1Char('\n')));
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("select")) {
                const int start = words.value(2).toInt();
                const int stop = words.value(3).toInt();
                if (name == QLatin1String("editor")) {
                    QTextCursor cursor = editor->textCursor();
                    cursor.setPosition(start);
                    cursor.setPosition(stop, QTextCursor::KeepAnchor);
                    editor->setTextCursor(cursor);
                } else {
                    static_cast<QLineEdit *>(field(name))->setSelection(start, stop - start);
                }
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("text")) {
                say(QStringLiteral("text ") + escaped(textOf(name)));
            } else if (verb == QLatin1String("clipboard")) {
                say(QStringLiteral("clipboard ") + escaped(QGuiApplication::clipboard()->text()));
            } else if (verb == QLatin1String("active")) {
                const QWidget *focused = QApplication::focusWidget();
                say(QStringLiteral("active %1 %2")
                        .arg(window.isActiveWindow() ? 1 : 0)
                        .arg(focused ? focused->accessibleName() : QString()));
            } else if (verb == QLatin1String("selection")) {
                const QString selected = name == QLatin1String("editor")
                    ? editor->textCursor().selectedText()
                    : static_cast<QLineEdit *>(field(name))->selectedText();
                say(QStringLiteral("selection ") + escaped(selected));
            } else if (verb == QLatin1String("copy")) {
                QGuiApplication::clipboard()->setText(command.section(QLatin1Char(' '), 1));
                say(QStringLiteral("ok"));
            } else if (verb == QLatin1String("accessible")) {
                say(QStringLiteral("accessible %1").arg(QAccessible::isActive() ? 1 : 0));
            } else if (verb == QLatin1String("freeze")) {
                // A program that stops answering, as a busy one does.
                say(QStringLiteral("ok"));
                QThread::msleep(name.toULong());
            } else if (verb == QLatin1String("quit")) {
                app.quit();
            }
        }
    });
    say(QStringLiteral("ready %1").arg(window.winId()));
    return app.exec();
}
