#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QWidget;

namespace velkarion::host {

// One running instance per data folder. The first start holds a name made from the folder's
// instance key; a later start asks it to show its window and then ends. On Linux the name is a
// local socket only the same user can reach; on Windows a session-local mutex, with the key as a
// property on the main window where a later start finds it. Lives on the UI thread.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The instance key of a data folder as this platform compares folders.
    static QString keyForHome(const QString &home);

    // True when this process is now the instance; false when another one runs and was told to
    // show itself (or did not answer within `limit`).
    bool claim(std::chrono::milliseconds limit);
    // The process's exit code after claim() said no: 0 for a second start, 1 when the instance's
    // name could not be made at all (Windows).
    int exitCode() const { return m_exitCode; }
    const QString &key() const { return m_key; }
    // Marks the instance's main window, where a later start looks for it (Windows).
    void setMainWindow(QWidget &window);

Q_SIGNALS:
    // Another start asked for the window.
    void showRequested();

private:
    struct Private;
    QString m_key;
    int m_exitCode = 0;
    std::unique_ptr<Private> d;
};

} // namespace velkarion::host
