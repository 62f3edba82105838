#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace velkarion::ui {

// The page shown when start-up fails: what went wrong, where the settings file is, and that
// nothing was overwritten. The text is selectable so the user can copy it into a report.
class StartFailurePage final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 32;

    StartFailurePage(const QString &error, const std::optional<QString> &configPath,
                     QWidget *parent = nullptr);

    QString text() const;
    static QString message(const QString &error, const std::optional<QString> &configPath);

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_error;
    std::optional<QString> m_configPath;
    QLabel *m_label = nullptr;
};

} // namespace velkarion::ui
