#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;

namespace velkarion::ui {

// The strip above the title row that offers a newer release until "Later".
class UpdateBanner final : public QFrame
{
    Q_OBJECT
public:
    explicit UpdateBanner(int sideMargin, QWidget *parent = nullptr);

    void showUpdate(const QString &version, const QUrl &link);
    // How "Download" opens the link (the desktop channel's openUrl in the application); a failure
    // is an exception. Without one, the toolkit's desktop services open it.
    void setLinkOpener(std::function<QCoro::Task<void>(QString url)> opener) { m_opener = std::move(opener); }

Q_SIGNALS:
    // The desktop could not open the download link.
    void openFailed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QCoro::Task<void> openLink();

    QLabel *m_text = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_later = nullptr;
    QString m_version;
    QString m_link;
    std::function<QCoro::Task<void>(QString)> m_opener;
};

} // namespace velkarion::ui
