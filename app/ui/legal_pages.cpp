/*
 * Builds the dialogs in which a user reads the product's legal texts. The about box leads to the
 * document viewer and the licence list, and the list leads on to a page for one licence's text.
 * These sub-pages go through openPage, become children of the page they came from and delete
 * themselves when closed. The viewer and the licence list fetch the bundle through loadLegalBundle
 * while they are being constructed, and show a Retry button if that fails. A clicked document link
 * is tried as a bundle path before it goes to the OpenUrl callback, which may be empty. Long plain
 * texts are shown by PlainTextView, which adds paragraphs as the reader scrolls.
 */
#include "ui/legal_pages.h"

#include "core/version.h"
#include "l10n/locale_resolution.h"
#include "ui/page_widgets.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace velkarion::ui {

namespace {

constexpr int kPageMargin = 24;
constexpr int kAboutWidth = 390;
constexpr int kDocumentWidth = 1000;
constexpr int kLicensesWidth = 900;
// Blocks added per step: at 40 lines a block, 120 lines at the start and up to 120 more each time
// the reader nears the end.
constexpr int kBlocksAhead = 3;
constexpr qreal kTextLineHeight = 1.5; // line spacings
// Must equal the item's name exactly: LicenseTextPage compares against it to decide whether to
// show the model's header and links.
constexpr char kModelItem[] = "Gemma 4 E4B";

// Looks the text up in the "Velkarion" context and gives the source text back when no translation
// is installed for it.
QString tr(const char *text) { return QCoreApplication::translate("Velkarion", text); }

// A page's content centred and no wider than `width`.
QWidget *centred(QWidget *content, int width, QWidget *parent)
{
    // The holder takes over the content through its layout, so deleting the holder deletes the
    // content too. The content has stretch 1 and the spacers 0, so the content grows first, and
    // what is left beyond its maximum width is split between the two sides. A holder 1400 wide
    // with a width of 1000 leaves 200 on each side.
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    content->setMaximumWidth(width);
    row->addStretch();
    row->addWidget(content, 1);
    row->addStretch();
    return holder;
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    setRole(button, role::kText);
    // Callers that put an arrow into the text set the accessible name again afterwards, so that a
    // screen reader doesn't read the arrow.
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void addCloseButton(QDialog *dialog, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(dialog);
    // The reject role sends the button down the same path as Escape. On a page from openPage, that
    // also deletes the dialog, because of its delete-on-close attribute.
    QPushButton *close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(tr("Close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Pages open as large as the application's main window (not the small dialog they were opened
// from), so documents and licence texts get the width they are laid out for.
template <typename Page>
Page *openPage(Page *page)
{
    // The returned pointer is valid until the user closes the page, so a caller that keeps it
    // longer needs a QPointer or the destroyed signal.
    page->setAttribute(Qt::WA_DeleteOnClose);
    QWidget *outer = page->parentWidget() ? page->parentWidget()->window() : nullptr;
    // Climbs from dialog to dialog up to the window without a parent. A licence text opened from
    // the list, itself opened from the about box, thus reaches the window the about box belongs
    // to.
    while (outer && outer->parentWidget())
        outer = outer->parentWidget()->window();
    // Width and height are raised separately: an outer window of 600 by 900 gives a page of 720 by
    // 900, and one of 1200 by 800 is taken as it is.
    page->resize(outer ? outer->size().expandedTo(QSize(720, 560)) : QSize(720, 640));
    // Doesn't wait for the page to be closed, so callers can still announce the new page in a
    // signal.
    page->show();
    return page;
}

// The host alone is the label of the website button; a click on it opens the full address.
QString siteHost() { return QUrl(QStringLiteral(VELKARION_WEBSITE)).host(); }

// LicensesPage::refresh stores the subtitle under this role and the delegate reads it back, both
// to measure and to paint.
constexpr int kSubtitleRole = Qt::UserRole + 1;

// A licence tile: the name, under it the version and licence in the secondary colour, and a
// chevron at the right edge.
class LicenseTileDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row's background and selection, then the name, subtitle and chevron go
    // on top in the rectangles from lay(). sizeHint uses the same rectangles, so a change to the
    // geometry belongs in lay(), or text and row height drift apart.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // Without this the style would draw the name a second time, in its own position.
        base.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
        const Layout layout = lay(option, index);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(layout.name, Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        painter->setFont(subtitleFont(option.font));
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(layout.subtitle, Qt::TextWordWrap, index.data(kSubtitleRole).toString());
        painter->setFont(option.font);
        painter->drawText(layout.chevron, Qt::AlignCenter, QStringLiteral("›"));
        painter->restore();
    }

    // Height is counted from the row's top to the lower of the two texts, plus the padding. With
    // the top at 0, a name 16 high covers 8 to 23 and a subtitle 14 high covers 26 to 39, which
    // gives 39 + 1 + 8 = 48. The 1 is there because QRect::bottom() is the last row inside the
    // rectangle.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Layout layout = lay(option, index);
        const int bottom = std::max(layout.name.bottom(), layout.subtitle.bottom());
        return { option.rect.width(), bottom - option.rect.top() + 1 + kPadding };
    }

private:
    static constexpr int kPadding = 8;
    static constexpr int kChevronWidth = 24;
    struct Layout
    {
        QRect name;
        QRect subtitle;
        QRect chevron;
    };
    // Works on its own copy of the font, so the row's font stays as it was; 10 points become 9.
    static QFont subtitleFont(QFont font)
    {
        font.setPointSizeF(font.pointSizeF() * 0.9);
        return font;
    }
    static Layout lay(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        // Leaves 12 pixels on the left, and on the right room for the chevron and its padding. A
        // row 400 wide starting at 0 has its text at 12 with a width of 356.
        const QRect inner = option.rect.adjusted(kPadding + 4, kPadding, -kPadding - kChevronWidth, 0);
        // Keeps a usable wrapping width when the row is very narrow or not laid out yet.
        const int width = std::max(inner.width(), 40);
        // The height of 10000 is just room to wrap into; boundingRect returns the height the lines
        // really take.
        const QRect name = QFontMetrics(option.font).boundingRect(QRect(inner.left(), inner.top(), width, 10000),
                                                                 Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        const QString subtitle = index.data(kSubtitleRole).toString();
        // Stands in for a missing subtitle: zero high, starting 3 below the name's bottom, so the
        // row hardly grows. With a name ending at 23 its bottom is 25, and the row is 34 high.
        QRect below(inner.left(), name.bottom() + 3, width, 0);
        if (!subtitle.isEmpty())
            below = QFontMetrics(subtitleFont(option.font))
                        .boundingRect(QRect(inner.left(), name.bottom() + 3, width, 10000), Qt::TextWordWrap, subtitle);
        const QRect chevron(option.rect.right() - kPadding - kChevronWidth, option.rect.top(), kChevronWidth,
                            option.rect.height());
        return { name, below, chevron };
    }
};

} // namespace

// Splits the whole text at once but puts just the first blocks into the document, since laying out
// the paragraphs is the costly part. An empty edit stays empty if there are no blocks.
PlainTextView::PlainTextView(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_blocks(textBlocks(text))
    , m_edit(new QTextEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_edit->setReadOnly(true);
    // Otherwise the document would keep undo history for text that the reader can't edit.
    m_edit->setUndoRedoEnabled(false);
    m_edit->setAcceptRichText(false);
    // Has to follow setReadOnly, which sets interaction flags of its own. The keyboard flag lets
    // the reader move and select with the keys.
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->document()->setDocumentMargin(kPageMargin);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setAccessibleName(tr("Licenses"));
    appendBlocks(kBlocksAhead);
    // The view's own cursor rode along with the first blocks; the reader starts at the top.
    m_edit->moveCursor(QTextCursor::Start);
    // Blocks further down are built as the reader nears them.
    connect(m_edit->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_edit->verticalScrollBar();
        // True once less than a page is left below. With a maximum of 5000 and a page of 800, it
        // starts at 4200. The added blocks raise the maximum, so the position falls short of the
        // limit again until the reader moves on.
        if (value >= bar->maximum() - bar->pageStep())
            appendBlocks(kBlocksAhead);
    });
}

// Moves m_shown, the number of blocks already in the document, up to at most the number there are.
// With 8 blocks and a count of 3, it goes 0, 3, 6, 8, and further calls return at once.
void PlainTextView::appendBlocks(int count)
{
    const int end = std::min<int>(m_shown + count, int(m_blocks.size()));
    if (end == m_shown)
        return;
    // A cursor of its own, so that adding text leaves the reader's selection and position alone.
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    // Groups the insertions into one edit, so the document is updated once and not after each
    // block.
    cursor.beginEditBlock();
    const QTextBlockFormat spacing = lineSpacing();
    // A new document already has one empty paragraph. The first block goes into it and therefore
    // sets its format; later blocks start a paragraph with insertBlock, which also supplies the
    // line break between two blocks.
    if (m_shown == 0)
        cursor.setBlockFormat(spacing);
    // Every line becomes a paragraph that carries the format of the one it was split from.
    for (; m_shown < end; ++m_shown) {
        if (m_shown > 0)
            cursor.insertBlock(spacing);
        cursor.insertText(m_blocks.at(m_shown));
    }
    cursor.endEditBlock();
}

// A fixed height rather than a proportional one: Qt adds proportional spacing only between the
// lines of one paragraph, and here every line is a paragraph of its own.
QTextBlockFormat PlainTextView::lineSpacing() const
{
    QTextBlockFormat format;
    // A font with a line spacing of 17.3 gives 25.95, rounded to 26 pixels. The value is tied to
    // the font, which is why changeEvent has to set it again.
    format.setLineHeight(std::round(kTextLineHeight * QFontMetricsF(m_edit->font()).lineSpacing()),
                         QTextBlockFormat::FixedHeight);
    return format;
}

void PlainTextView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // With nothing shown there is no paragraph to reformat, and appendBlocks will ask for the
    // current spacing itself.
    if (event->type() != QEvent::FontChange || m_shown == 0)
        return;
    QTextCursor cursor(m_edit->document());
    cursor.select(QTextCursor::Document);
    // Merging replaces the line height and keeps the other paragraph settings. It reaches the
    // blocks shown so far; those added later get the new height from appendBlocks.
    cursor.mergeBlockFormat(lineSpacing());
}

DocumentViewer *openDocument(const QString &path, OpenUrl openUrl, QWidget *parent)
{
    return openPage(new DocumentViewer(path, std::move(openUrl), parent));
}

// Builds the failure page once and leaves the content to load(), which also serves the Retry
// button.
DocumentViewer::DocumentViewer(QString path, OpenUrl openUrl, QWidget *parent)
    : QDialog(parent)
    , m_path(std::move(path))
    , m_openUrl(std::move(openUrl))
    , m_pages(new QStackedWidget(this))
{
    setWindowTitle(documentTitle(m_path));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    addCloseButton(this, layout);

    auto *failure = new QWidget(m_pages);
    auto *failureLayout = new QVBoxLayout(failure);
    m_message = page::plainLabel(failure, "documentMessage");
    m_retry = new QPushButton(tr("Retry"), failure);
    m_retry->setAccessibleName(tr("Retry"));
    failureLayout->addStretch();
    failureLayout->addWidget(m_message, 0, Qt::AlignHCenter);
    failureLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    failureLayout->addStretch();
    // Has to be the first page added: load() counts on it being index 0 and treats whatever
    // follows as old content.
    m_pages->addWidget(failure);
    connect(m_retry, &QPushButton::clicked, this, &DocumentViewer::load);
    load();
}

// Shows the bundle's entry for m_path: Markdown in a browser if it is among the documents, else
// plain text if it is among the files. Can be called again, as it first drops what an earlier call
// showed.
void DocumentViewer::load()
{
    while (m_pages->count() > 1) {
        QWidget *old = m_pages->widget(1);
        m_pages->removeWidget(old);
        // Taking a widget out of the stack doesn't delete it. Deletion waits for the event loop,
        // so a widget still handling an event isn't destroyed under it.
        old->deleteLater();
    }
    // Stays null for plain texts and failures, so callers of browser() have to check it.
    m_browser = nullptr;
    const std::optional<LegalBundle> bundle = loadLegalBundle();
    // Retry is offered just when the bundle couldn't be read. For a path that isn't in it, another
    // try would find the same kept bundle.
    m_retry->setVisible(!bundle);
    if (!bundle) {
        m_message->setText(tr("Could not load the document."));
        m_pages->setCurrentIndex(0);
        return;
    }
    if (bundle->documents.contains(m_path)) {
        m_browser = new QTextBrowser(m_pages);
        // Stops the browser from loading a link itself; a click then just emits anchorClicked, and
        // followLink decides where it leads.
        m_browser->setOpenLinks(false);
        m_browser->setFrameShape(QFrame::NoFrame);
        m_browser->setAccessibleName(windowTitle());
        m_browser->document()->setDocumentMargin(kPageMargin);
        m_browser->setMarkdown(bundle->documents.value(m_path));
        // The formatting comes after setMarkdown, which replaces the document's content and would
        // discard it.
        QTextCursor cursor(m_browser->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        // 165 percent. A proportional height fits here because these paragraphs wrap over several
        // lines, unlike those of PlainTextView.
        spacing.setLineHeight(165, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(spacing);
        // Walks the text fragments of each paragraph and underlines the ones that are links.
        for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isAnchor())
                    continue;
                QTextCursor link(m_browser->document());
                link.setPosition(fragment.position());
                // Selects the link's own characters: a fragment at 120 with length 8 is selected
                // from 120 to 128.
                link.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                QTextCharFormat underline;
                underline.setFontUnderline(true);
                // Merging adds the underline and keeps the link's target and colour, which setting
                // a whole new format would lose.
                link.mergeCharFormat(underline);
            }
        }
        connect(m_browser, &QTextBrowser::anchorClicked, this, &DocumentViewer::followLink);
        // The stack holds the centring widget, not the browser, so removing page 1 later deletes
        // both together.
        m_pages->setCurrentIndex(m_pages->addWidget(centred(m_browser, kDocumentWidth, m_pages)));
    } else if (bundle->files.contains(m_path)) {
        m_pages->setCurrentIndex(m_pages->addWidget(new PlainTextView(bundle->files.value(m_path), m_pages)));
    } else {
        m_message->setText(tr("Document not found."));
        m_pages->setCurrentIndex(0);
    }
}

// A link to something in the bundle opens in a further viewer; all else goes outside as it came.
// With no bundle, or no callback, the matching step is skipped without a message.
void DocumentViewer::followLink(const QUrl &link)
{
    const std::optional<LegalBundle> bundle = loadLegalBundle();
    const std::optional<QString> target
        = bundle ? bundleLinkTarget(*bundle, m_path, link.toString(QUrl::FullyEncoded)) : std::nullopt;
    if (!target) {
        if (m_openUrl)
            m_openUrl(link);
        return;
    }
    // The new viewer is a child of this one, so closing this one also closes those opened from it.
    // It shares the same callback for outside links.
    auto *viewer = openPage(new DocumentViewer(*target, m_openUrl, this));
    Q_EMIT documentOpened(viewer);
}

// The item is read during construction and not kept, so the caller's list may change while the
// page is open.
LicenseTextPage::LicenseTextPage(const LicenseItem &item, OpenUrl openUrl, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(item.name);
    auto *layout = new QVBoxLayout(this);
    if (item.name == QLatin1String(kModelItem)) {
        auto *header = new QWidget(this);
        auto *headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
        QLabel *intro = page::plainLabel(header, "modelLicenseIntro");
        intro->setText(tr("Google · Apache License 2.0\nDownloaded at first launch and run on this device. Full license text follows."));
        headerLayout->addWidget(intro);
        const struct
        {
            const char *label;
            const char *path;
        } links[] = { { "Gemma 4 license", "/gemma/apache_2" },
                      { "Gemma Terms of Use", "/gemma/terms" },
                      { "Prohibited Use Policy", "/gemma/prohibited_use_policy" } };
        for (const auto &link : links) {
            QPushButton *button = textButton(tr(link.label) + QStringLiteral(" ↗"), header);
            // Replaces the name textButton took from the label, leaving out the arrow.
            button->setAccessibleName(tr(link.label));
            const QUrl url(QStringLiteral(VELKARION_MODEL_DOCS_HOST) + QLatin1String(link.path));
            // Copies the callback and the address, because both the parameter and the loop's
            // variables are gone by the time of a click.
            connect(button, &QPushButton::clicked, this, [openUrl, url] {
                if (openUrl)
                    openUrl(url);
            });
            headerLayout->addWidget(button, 0, Qt::AlignLeft);
        }
        QLabel *note = page::plainLabel(header, "modelLicenseNote");
        note->setText(tr("The Terms direct Gemma 4 to Apache 2.0. Older models’ use restrictions are not automatically applied to Gemma 4."));
        headerLayout->addWidget(note);
        layout->addWidget(header);
    }
    m_view = new PlainTextView(licenseText(item), this);
    layout->addWidget(m_view, 1);
    // The keyboard starts in the text (scrolling), not on the first link.
    m_view->edit()->setFocus();
    addCloseButton(this, layout);
}

// Creates the controls first and calls build() last, since filling the list touches the search
// field, list, message and Retry button.
LicensesPage::LicensesPage(QString uiLanguage, OpenUrl openUrl, QWidget *parent)
    : QDialog(parent)
    , m_language(std::move(uiLanguage))
    , m_openUrl(std::move(openUrl))
{
    setWindowTitle(tr("Licenses"));
    auto *outer = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);

    m_notices = new QPushButton(tr("Third-Party Notices") + QStringLiteral("   ›"), content);
    m_notices->setAccessibleName(tr("Third-Party Notices"));
    m_notices->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 12px;"));
    // Enter in the list opens the row, not this tile.
    m_notices->setAutoDefault(false);
    connect(m_notices, &QPushButton::clicked, this, [this] {
        openPage(new DocumentViewer(documentFolder(m_language) + QStringLiteral("/THIRD-PARTY-NOTICES.md"),
                                    m_openUrl, this));
    });
    layout->addWidget(m_notices);

    m_search = new QLineEdit(content);
    m_search->setPlaceholderText(tr("Search by name"));
    m_search->setAccessibleName(tr("Search by name"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(glyphIcon(Glyph::Search), QLineEdit::LeadingPosition);
    // Typing filters the items already held in m_items; the bundle isn't read again.
    connect(m_search, &QLineEdit::textChanged, this, &LicensesPage::refresh);
    layout->addWidget(m_search);

    m_list = new QListWidget(content);
    m_list->setAccessibleName(tr("Licenses"));
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new LicenseTileDelegate(m_list));
    // Tiles wrap to the list's width: their heights change with it.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    // A tile opens with one click, like the other links of these pages, or with Enter.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { openRow(m_list->row(item)); });
    // Lets eventFilter see Enter before the list does.
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    m_message = page::plainLabel(content, "licensesMessage");
    m_message->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_message);
    m_retry = new QPushButton(tr("Retry"), content);
    m_retry->setAccessibleName(tr("Retry"));
    connect(m_retry, &QPushButton::clicked, this, &LicensesPage::build);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);

    outer->addWidget(centred(content, kLicensesWidth, this), 1);
    addCloseButton(this, outer);
    build();
}

// Returning true keeps Enter from going on to the list or to the dialog's default button. With no
// current row, currentRow() is -1 and openRow does nothing.
bool LicensesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openRow(m_list->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Also run by Retry. An unset m_items means that the bundle couldn't be read, which refresh shows
// differently from a list without items.
void LicensesPage::build()
{
    const std::optional<LegalBundle> bundle = loadLegalBundle();
    m_items = bundle ? std::optional(licenseItems(*bundle)) : std::nullopt;
    refresh();
}

// Leaves the page in one of three states: a message with Retry when loading failed, a message
// alone when no name matches, or the list with neither.
void LicensesPage::refresh()
{
    m_list->clear();
    m_retry->setVisible(!m_items);
    if (!m_items) {
        // Leaves openRow no item to open while the list is hidden.
        m_shown.clear();
        m_list->hide();
        m_message->setText(tr("Could not load the document."));
        m_message->show();
        return;
    }
    // Rows are added in this order, so the index of a row is also the index of its item in
    // m_shown; openRow depends on it. Sorting the list widget by itself would break that.
    m_shown = matchingLicenseItems(*m_items, m_search->text());
    for (const LicenseItem &item : m_shown) {
        auto *row = new QListWidgetItem(item.name, m_list);
        row->setData(kSubtitleRole, item.subtitle);
        // The delegate paints the subtitle itself, so assistive tools get name and subtitle
        // through these roles.
        row->setData(Qt::AccessibleTextRole, item.name);
        row->setData(Qt::AccessibleDescriptionRole, item.subtitle);
    }
    m_list->setVisible(!m_shown.isEmpty());
    m_message->setVisible(m_shown.isEmpty());
    m_message->setText(m_shown.isEmpty() ? tr("No matching licenses.") : QString());
}

// Returns null for a row outside the current matches, including -1 for no row.
LicenseTextPage *LicensesPage::openRow(int row)
{
    if (row < 0 || row >= m_shown.size())
        return nullptr;
    return openPage(new LicenseTextPage(m_shown.at(row), m_openUrl, this));
}

AboutDialog::AboutDialog(QString uiLanguage, OpenUrl openUrl, QWidget *parent)
    : QDialog(parent)
    , m_language(std::move(uiLanguage))
    , m_openUrl(std::move(openUrl))
{
    setWindowTitle(tr("About"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = page::verticalScrollArea(this);
    // Created without a parent: setWidget below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setMaximumWidth(kAboutWidth);
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *logo = new QLabel(content);
    // Rendered for the screen's pixel ratio, so the mark stays sharp on scaled displays.
    logo->setPixmap(productMarkPixmap(40, devicePixelRatioF()));
    auto *name = new QLabel(l10n::productName(m_language), content);
    page::scaleFont(name, 18);
    titleRow->addWidget(logo);
    titleRow->addWidget(name, 1);
    layout->addLayout(titleRow);

    m_website = textButton(siteHost(), content);
    m_website->setIcon(glyphIcon(Glyph::Globe));
    connect(m_website, &QPushButton::clicked, this, [this] {
        if (m_openUrl)
            m_openUrl(QUrl(QStringLiteral(VELKARION_WEBSITE)));
    });
    layout->addWidget(m_website, 0, Qt::AlignLeft);

    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(tr("Version 1.0.10.0"), content));
    versionRow->addWidget(new QLabel(QStringLiteral("Release · Release"), content), 1, Qt::AlignRight);
    layout->addLayout(versionRow);

    auto *device = new QFrame(content);
    setRole(device, role::kTint);
    auto *deviceLayout = new QHBoxLayout(device);
    auto *deviceIcon = new QLabel(device);
    deviceIcon->setPixmap(glyphIcon(Glyph::Device).pixmap(QSize(22, 22), devicePixelRatioF()));
    deviceIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    deviceLayout->addWidget(deviceIcon, 0, Qt::AlignTop);
    QLabel *deviceText = page::plainLabel(device, "onDevice");
    deviceText->setText(tr("Translation and correction run on this device. Check AI results before using them."));
    deviceLayout->addWidget(deviceText, 1);
    layout->addWidget(device);

    auto *documents = new QFrame(content);
    setRole(documents, role::kTint);
    auto *documentsLayout = new QVBoxLayout(documents);
    // Adds one document's button and, if the interface language has no document of its own, the
    // note below it. The helper captures by reference because it is used only inside this
    // constructor.
    const auto addDocument = [&](const char *title, Glyph glyph, const QString &file) {
        QPushButton *button = textButton(tr(title), documents);
        button->setIcon(glyphIcon(glyph));
        documentsLayout->addWidget(button, 0, Qt::AlignLeft);
        if (!documentNote().isEmpty()) {
            QLabel *note = page::plainLabel(documents, "documentNote");
            setRole(note, role::kSecondary);
            note->setText(documentNote());
            // Ties the note to the button for screen readers, which otherwise meet it as a
            // separate label.
            button->setAccessibleDescription(documentNote());
            documentsLayout->addWidget(note);
        }
        // Unlike the helper around it, this handler outlives the constructor, so it takes its own
        // copy of the file name.
        connect(button, &QPushButton::clicked, this, [this, file] {
            // For a Korean interface "PRIVACY.md" becomes "ko/PRIVACY.md"; for a French one it
            // becomes "en/PRIVACY.md", with the note shown.
            auto *viewer = openPage(new DocumentViewer(documentFolder(m_language) + QLatin1Char('/') + file,
                                                       m_openUrl, this));
            Q_EMIT documentOpened(viewer);
        });
        return button;
    };
    m_privacy = addDocument("Privacy Policy", Glyph::Shield, QStringLiteral("PRIVACY.md"));
    auto *divider = new QFrame(documents);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    documentsLayout->addWidget(divider);
    m_terms = addDocument("Terms of Use", Glyph::Document, QStringLiteral("EULA.md"));
    auto *divider2 = new QFrame(documents);
    divider2->setFrameShape(QFrame::HLine);
    divider2->setFrameShadow(QFrame::Plain);
    divider2->setForegroundRole(QPalette::Mid);
    documentsLayout->addWidget(divider2);
    m_licenses = textButton(tr("View Licenses"), documents);
    m_licenses->setIcon(glyphIcon(Glyph::Article));
    connect(m_licenses, &QPushButton::clicked, this, [this] {
        auto *page = openPage(new LicensesPage(m_language, m_openUrl, this));
        Q_EMIT licensesOpened(page);
    });
    documentsLayout->addWidget(m_licenses, 0, Qt::AlignLeft);
    layout->addWidget(documents);

    m_support = textButton(QStringLiteral(VELKARION_SUPPORT_EMAIL), content);
    m_support->setIcon(glyphIcon(Glyph::AtSign));
    m_support->setAccessibleName(QStringLiteral(VELKARION_SUPPORT_EMAIL));
    connect(m_support, &QPushButton::clicked, this, [this] {
        if (m_openUrl)
            m_openUrl(QUrl(QStringLiteral("mailto:") + QStringLiteral(VELKARION_SUPPORT_EMAIL)));
    });
    auto *supportRow = new QHBoxLayout;
    supportRow->addWidget(m_support);
    auto *external = new QLabel(content);
    external->setPixmap(glyphIcon(Glyph::OpenExternal).pixmap(QSize(16, 16), devicePixelRatioF()));
    supportRow->addWidget(external);
    supportRow->addStretch();
    layout->addLayout(supportRow);
    layout->addStretch();

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    addCloseButton(this, outer);
    // The width is 390 for the content, 48 for two margins and 20 more, 458 in all.
    resize(kAboutWidth + 2 * kPageMargin + 20, 560);
}

// Goes with documentFolder, which falls back to "en". The constructor calls this while building
// the buttons, so m_language has to be set before, as the initialiser list does.
QString AboutDialog::documentNote() const
{
    return m_language == QLatin1String("ko") || m_language == QLatin1String("en")
        ? QString()
        : tr("This document is shown in English.");
}

} // namespace velkarion::ui
