#pragma once

#include <QFrame>
#include <QString>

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

Q_SIGNALS:
    // The desktop could not open the download link.
    void openFailed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_text = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_later = nullptr;
    QString m_version;
    QString m_link;
};

} // namespace velkarion::ui
