#pragma once

#include "ui/legal_bundle.h"

#include <QDialog>
#include <QTextBlockFormat>
#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QTextEdit;

namespace velkarion::ui {

// Opens a link outside the program, through the desktop channel (https and mailto only).
using OpenUrl = std::function<void(const QUrl &)>;

// A text shown in blocks of 40 lines, appended as the reader scrolls towards the end, so a licence
// of tens of thousands of lines opens at once. Selectable, read-only, lines 1.5 apart (a rich text
// view: the plain-text one ignores line heights).
class PlainTextView final : public QWidget
{
    Q_OBJECT
public:
    explicit PlainTextView(const QString &text, QWidget *parent = nullptr);
    QTextEdit *edit() const { return m_edit; }
    int blocksShown() const { return m_shown; }
    int blockCount() const { return int(m_blocks.size()); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void appendBlocks(int count);
    QTextBlockFormat lineSpacing() const;

    QStringList m_blocks;
    int m_shown = 0;
    QTextEdit *m_edit = nullptr;
};

// One document of the bundle: Markdown rendered, or a licence text as plain text.
class DocumentViewer final : public QDialog
{
    Q_OBJECT
public:
    DocumentViewer(QString path, OpenUrl openUrl, QWidget *parent = nullptr);
    QString path() const { return m_path; }
    QTextBrowser *browser() const { return m_browser; }
    // Follows a link of the shown document as a click on it would.
    void followLink(const QUrl &link);

Q_SIGNALS:
    // A viewer for another document of the bundle was opened.
    void documentOpened(velkarion::ui::DocumentViewer *viewer);

private:
    void load();

    QString m_path;
    OpenUrl m_openUrl;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    QTextBrowser *m_browser = nullptr;
};

// Opens the document viewer on `path` of the bundle as a page over `parent`, deleted when closed.
DocumentViewer *openDocument(const QString &path, OpenUrl openUrl, QWidget *parent);

// A licence's full text; the model's licence starts with its links.
class LicenseTextPage final : public QDialog
{
    Q_OBJECT
public:
    LicenseTextPage(const LicenseItem &item, OpenUrl openUrl, QWidget *parent = nullptr);
    PlainTextView *view() const { return m_view; }

private:
    PlainTextView *m_view = nullptr;
};

// "Licenses": the notices, a name search and every component's licence.
class LicensesPage final : public QDialog
{
    Q_OBJECT
public:
    LicensesPage(QString uiLanguage, OpenUrl openUrl, QWidget *parent = nullptr);
    QLineEdit *search() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QLabel *message() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *noticesButton() const { return m_notices; }
    // Opens the licence text page of the list row.
    LicenseTextPage *openRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void refresh();

    QString m_language;
    OpenUrl m_openUrl;
    std::optional<QList<LicenseItem>> m_items;
    QList<LicenseItem> m_shown;
    QPushButton *m_notices = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
};

// "About": the product, its version, the documents, the licences and the support address.
class AboutDialog final : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(QString uiLanguage, OpenUrl openUrl, QWidget *parent = nullptr);
    QPushButton *privacyButton() const { return m_privacy; }
    QPushButton *termsButton() const { return m_terms; }
    QPushButton *licensesButton() const { return m_licenses; }
    QPushButton *websiteButton() const { return m_website; }
    QPushButton *supportButton() const { return m_support; }
    // The subtitle under each document, empty for Korean and English.
    QString documentNote() const;

Q_SIGNALS:
    void documentOpened(velkarion::ui::DocumentViewer *viewer);
    void licensesOpened(velkarion::ui::LicensesPage *page);

private:
    QString m_language;
    OpenUrl m_openUrl;
    QPushButton *m_privacy = nullptr;
    QPushButton *m_terms = nullptr;
    QPushButton *m_licenses = nullptr;
    QPushButton *m_website = nullptr;
    QPushButton *m_support = nullptr;
};

} // namespace velkarion::ui
