#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

typedef struct _AtspiAccessible AtspiAccessible;

namespace velkarion::e2e {

// One object of an application's accessibility tree as a screen reader sees it, read live
// through AT-SPI (nothing cached, so every call shows the window as it is now). A failed call
// answers with an empty value: the window changes under the reader, and callers poll anyway.
class Accessible
{
public:
    enum class State { Editable, Enabled, Focused, Showing };

    Accessible() = default;
    ~Accessible();
    Accessible(const Accessible &other);
    Accessible &operator=(const Accessible &other);

    // Connects this process to the accessibility bus of its session; call once.
    static void initialize();
    // The application that process `pid` shows on the desktop, or an invalid object.
    static Accessible applicationOf(qint64 pid);
    // The same, asked again until it is there or `timeoutMs` has passed.
    static Accessible waitForApplicationOf(qint64 pid, int timeoutMs);

    bool isValid() const { return m_object != nullptr; }
    QString name() const;
    // AT-SPI's role name: "label", "text", "push button"…
    QString role() const;
    bool has(State state) const;
    // The Text interface's whole content.
    QString text() const;
    QRect screenRect() const;
    QList<Accessible> children() const;
    // The first object below this one, depth first, that `match` accepts.
    Accessible find(const std::function<bool(const Accessible &)> &match) const;
    // Runs the named action ("Press" for a button); true when the call went through. A disabled
    // widget offers no actions.
    bool doAction(const QString &action) const;

private:
    explicit Accessible(AtspiAccessible *owned)
        : m_object(owned)
    {
    }
    AtspiAccessible *m_object = nullptr;
};

} // namespace velkarion::e2e
