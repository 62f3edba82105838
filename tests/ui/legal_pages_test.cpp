/*
 * Checks the legal bundle, a JSON object of documents, licence files and entries, from parsing up
 * to the widgets that show it. The parsing tests hand bytes straight to the parser. The page tests
 * write a bundle into a temporary folder, name it in VELKARION_LEGAL_BUNDLE before a page is
 * built, and collect outgoing links in a list instead of opening them. Two tests use the bundle
 * made by the build: one checks its contents, the other saves pictures when a folder is given.
 */
#include "l10n/catalog.h"
#include "ui/legal_bundle.h"
#include "ui/legal_pages.h"
#include "ui/system_color_scheme.h"
#include "ui/theme_controller.h"

#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::ui;

namespace {

// Looks the text up in the language installed at the time of the call, so an expected message
// follows installUiLanguage just as the widgets do.
QString msg(const char *english) { return QCoreApplication::translate("Velkarion", english); }

// A small bundle that still holds the awkward cases: links of three kinds, a Korean set without
// notices, two copies of one licence text, and entries out of display order. Several tests count
// on its four entries and their names.
QJsonObject fixtureBundle()
{
    // The English privacy text links to a document in the bundle, to a web site and to a document
    // that does not exist; followLink must treat these differently.
    const QJsonObject documents{
        { QStringLiteral("en/PRIVACY.md"), QStringLiteral("# Privacy\n\nSee the [terms](EULA.md), [site](https://example.org/x) "
                                                          "and [gone](MISSING.md).") },
        { QStringLiteral("en/EULA.md"), QStringLiteral("# Terms\n\nEnglish terms.") },
        { QStringLiteral("en/THIRD-PARTY-NOTICES.md"), QStringLiteral("# Notices") },
        { QStringLiteral("ko/PRIVACY.md"), QStringLiteral("# 개인정보\n\n[영문 약관](../en/EULA.md)") },
        { QStringLiteral("ko/EULA.md"), QStringLiteral("# 약관") },
    };
    // The two Qt texts differ only in spaces and line ends, which lets a test check that they are
    // merged into one.
    const QJsonObject files{
        { QStringLiteral("licenses/qt"), QStringLiteral("Qt licence\n  text") },
        { QStringLiteral("licenses/qt-again"), QStringLiteral("Qt   licence text\n") },
        { QStringLiteral("licenses/zlib"), QStringLiteral("zlib licence") },
        { QStringLiteral("licenses/apache"), QStringLiteral("Apache License 2.0") },
    };
    // The paths are keys into the files object above; an entry that names a key not found there
    // makes the parser refuse the bundle.
    const auto entry = [](const char *name, const char *version, const char *license, QStringList paths) {
        return QJsonObject{ { QStringLiteral("name"), QLatin1String(name) },
                            { QStringLiteral("version"), QLatin1String(version) },
                            { QStringLiteral("license"), QLatin1String(license) },
                            { QStringLiteral("paths"), QJsonArray::fromStringList(paths) } };
    };
    const QJsonArray entries{
        entry("zlib", "1.2", "Zlib", { QStringLiteral("licenses/zlib") }),
        entry("Qt 6", "6.4", "LGPL-3", { QStringLiteral("licenses/qt"), QStringLiteral("licenses/qt-again") }),
        entry("Gemma 4 E4B", "QAT q4_0", "Apache-2.0", { QStringLiteral("licenses/apache") }),
        entry("another", "1", "MIT", { QStringLiteral("licenses/zlib") }),
    };
    return { { QStringLiteral("documents"), documents }, { QStringLiteral("files"), files },
             { QStringLiteral("entries"), entries } };
}

QByteArray bytes(const QJsonObject &object) { return QJsonDocument(object).toJson(); }

// Each test reads its own bundle file: the loaded bundle is kept per path.
class LegalPagesTest : public ::testing::Test
{
protected:
    // The variable has to name the file before a test builds its first page, because the pages are
    // given no path of their own.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("bundle.json"));
        write(bytes(fixtureBundle()));
        qputenv("VELKARION_LEGAL_BUNDLE", path.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("VELKARION_LEGAL_BUNDLE");
        l10n::installUiLanguage(QStringLiteral("en"));
    }
    // Replaces the whole bundle at the same path. The file object closes at the end of the
    // function, which flushes the text before a page reads it.
    void write(const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir dir;
    QString path;
    QList<QUrl> opened;
    // Stands in for the desktop: pages call this with a link that leaves the bundle. It captures
    // the fixture, so a page must not outlive the test.
    OpenUrl openUrl = [this](const QUrl &url) { opened << url; };
};

} // namespace

TEST(LegalBundle, RefusesBrokenBundles)
{
    // Drops one top-level key from a fresh fixture, so the bundle lacks that key and is otherwise
    // whole.
    const auto without = [](const char *key) {
        QJsonObject bundle = fixtureBundle();
        bundle.remove(QLatin1String(key));
        return bytes(bundle);
    };
    QJsonObject wrongType = fixtureBundle();
    wrongType[QStringLiteral("files")] = QJsonObject{ { QStringLiteral("licenses/qt"), 7 } };
    QJsonObject missingPath = fixtureBundle();
    // Qt's JSON arrays and objects are values, and toArray() and toObject() return copies. The
    // changed entry must therefore be put back into the array, and the array into the bundle, or
    // the case would test the unchanged fixture.
    QJsonArray entries = missingPath[QStringLiteral("entries")].toArray();
    QJsonObject first = entries[0].toObject();
    first[QStringLiteral("paths")] = QJsonArray{ QStringLiteral("licenses/none") };
    entries[0] = first;
    missingPath[QStringLiteral("entries")] = entries;

    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        { "not JSON", "{" },
        { "no documents", without("documents") },
        { "no entries", without("entries") },
        { "a file that is not text", bytes(wrongType) },
        { "an entry naming a missing file", bytes(missingPath) },
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check in
        // the next.
        QString error;
        EXPECT_FALSE(parseLegalBundle(c.text, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // Callers that do not want the reason may pass a null error pointer.
    EXPECT_TRUE(parseLegalBundle(bytes(fixtureBundle()), nullptr));
}

TEST(LegalBundle, LicenceListOrderNamesAndRepeatedTexts)
{
    const LegalBundle bundle = *parseLegalBundle(bytes(fixtureBundle()), nullptr);
    const QList<LicenseItem> items = licenseItems(bundle);
    QStringList names;
    for (const LicenseItem &item : items)
        names << item.name;
    // The model entry comes first and the rest follow by name without regard to case. A plain
    // character sort would put "Qt 6" before "another", since capitals sort ahead of small
    // letters.
    EXPECT_EQ(names, (QStringList{ "Gemma 4 E4B", "another", "Qt 6", "zlib" }));
    EXPECT_EQ(items[2].subtitle, QStringLiteral("6.4 · LGPL-3"));
    // Two texts that differ only in whitespace are one licence.
    EXPECT_EQ(items[2].texts.size(), 1);

    // A later entry of the same name replaces the earlier one.
    QJsonObject twice = fixtureBundle();
    QJsonArray entries = twice[QStringLiteral("entries")].toArray();
    // Copies the zlib entry and changes only its version. The bundle then has five entries but
    // gives four items, and zlib, still last in the list, shows 1.3 instead of 1.2.
    QJsonObject replacement = entries[0].toObject();
    replacement[QStringLiteral("version")] = QStringLiteral("1.3");
    entries.append(replacement);
    twice[QStringLiteral("entries")] = entries;
    const QList<LicenseItem> replaced = licenseItems(*parseLegalBundle(bytes(twice), nullptr));
    EXPECT_EQ(replaced.size(), 4);
    EXPECT_EQ(replaced.last().subtitle, QStringLiteral("1.3 · Zlib"));

    // Matching is on names only, whatever the case.
    EXPECT_EQ(matchingLicenseItems(items, QStringLiteral("  QT ")).size(), 1);
    // The word stands in the Qt and zlib texts but in no name, so a search that looked into the
    // texts would fail here. An empty query, as on the next line, keeps the whole list.
    EXPECT_TRUE(matchingLicenseItems(items, QStringLiteral("licence")).isEmpty());
    EXPECT_EQ(matchingLicenseItems(items, QString()).size(), 4);

    // Built by hand because no fixture item has two different texts; the Qt pair has already been
    // merged into one.
    LicenseItem joined{ QStringLiteral("x"), {}, { QStringLiteral("a"), QStringLiteral("b") } };
    EXPECT_EQ(licenseText(joined), QStringLiteral("a\n\n────────────────\n\nb"));
}

TEST(LegalBundle, LinksResolveInsideTheBundleOrGoOutside)
{
    const LegalBundle bundle = *parseLegalBundle(bytes(fixtureBundle()), nullptr);
    // A target of nullopt means the link is not in the bundle. Links start from the folder of the
    // document: "../en/EULA.md" in ko/ gives en/EULA.md. Percent escapes are decoded first, so
    // "%2E%2E" counts as "..", and surplus ".." steps stop at the root, so three of them from en/
    // still reach licenses/zlib. A link with a host or a scheme stays outside even when its path
    // would match a document.
    const struct
    {
        const char *from;
        const char *link;
        std::optional<QString> target;
    } cases[] = {
        { "ko/PRIVACY.md", "../en/EULA.md", QStringLiteral("en/EULA.md") },
        { "en/PRIVACY.md", "EULA.md", QStringLiteral("en/EULA.md") },
        { "en/PRIVACY.md", "./../en/./EULA.md", QStringLiteral("en/EULA.md") },
        { "en/PRIVACY.md", "%2E%2E/ko/EULA.md", QStringLiteral("ko/EULA.md") },
        { "en/PRIVACY.md", "../../../licenses/zlib", QStringLiteral("licenses/zlib") },
        { "en/PRIVACY.md", "MISSING.md", std::nullopt },
        { "en/PRIVACY.md", "https://example.org/EULA.md", std::nullopt },
        { "en/PRIVACY.md", "//example.org/en/EULA.md", std::nullopt },
        { "en/PRIVACY.md", "mailto:someone@example.org", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(bundleLinkTarget(bundle, QLatin1String(c.from), QLatin1String(c.link)), c.target) << c.link;
}

TEST(LegalBundle, TextsAreCutIntoBlocksOfFortyLines)
{
    QStringList lines;
    for (int i = 1; i <= 41; ++i)
        lines << QString::number(i);
    const QStringList blocks = textBlocks(lines.join(QLatin1Char('\n')));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].count(QLatin1Char('\n')), 39);
    EXPECT_EQ(blocks[1], QStringLiteral("41"));
    EXPECT_EQ(textBlocks(QStringLiteral("one")).size(), 1);
}

TEST_F(LegalPagesTest, AboutShowsDocumentsInTheUserLanguageOrInEnglishWithANote)
{
    // The fixture has no German documents, so "de" falls back to the English one and must say so.
    // English for an English user needs no note.
    const struct
    {
        const char *language;
        const char *privacy;
        bool note;
    } cases[] = { { "de", "en/PRIVACY.md", true }, { "ko", "ko/PRIVACY.md", false }, { "en", "en/PRIVACY.md", false } };
    for (const auto &c : cases) {
        l10n::installUiLanguage(QLatin1String(c.language));
        AboutDialog about(QLatin1String(c.language), openUrl);
        EXPECT_EQ(about.documentNote().isEmpty(), !c.note) << c.language;
        if (c.note) {
            EXPECT_EQ(about.documentNote(), msg("This document is shown in English."));
        }
        // This spy hides the fixture's list of the same name inside the loop. After the loop,
        // "opened" again means the links handed to openUrl.
        QSignalSpy opened(&about, &AboutDialog::documentOpened);
        about.privacyButton()->click();
        // Must be an ASSERT, because the next line indexes into the spy.
        ASSERT_EQ(opened.size(), 1);
        auto *viewer = opened[0][0].value<DocumentViewer *>();
        EXPECT_EQ(viewer->path(), QLatin1String(c.privacy)) << c.language;
        ASSERT_TRUE(viewer->browser());
    }
    AboutDialog about(QStringLiteral("en"), openUrl);
    about.supportButton()->click();
    about.websiteButton()->click();
    // A size of two also shows that the privacy clicks above went to a viewer and sent nothing to
    // the desktop.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("https"));
    EXPECT_EQ(about.websiteButton()->text(), opened[1].host());
}

TEST_F(LegalPagesTest, DocumentLinksOpenViewersOrTheDesktop)
{
    DocumentViewer korean(QStringLiteral("ko/PRIVACY.md"), openUrl);
    QSignalSpy next(&korean, &DocumentViewer::documentOpened);
    // The link is relative to ko/, so it resolves to en/EULA.md and is announced as a new viewer
    // rather than sent to openUrl.
    korean.followLink(QUrl(QStringLiteral("../en/EULA.md")));
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next[0][0].value<DocumentViewer *>()->path(), QStringLiteral("en/EULA.md"));
    EXPECT_TRUE(opened.isEmpty());

    DocumentViewer english(QStringLiteral("en/PRIVACY.md"), openUrl);
    english.followLink(QUrl(QStringLiteral("https://example.org/x")));
    english.followLink(QUrl(QStringLiteral("MISSING.md")));
    // A document that is not in the bundle is passed on as it was written, still relative, after
    // the web link.
    EXPECT_EQ(opened, (QList<QUrl>{ QUrl(QStringLiteral("https://example.org/x")), QUrl(QStringLiteral("MISSING.md")) }));
    // Links are underlined.
    const QTextDocument *document = english.browser()->document();
    // Anchor and underline must meet on the same text fragment; one such fragment is enough.
    bool underlinedLink = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            underlinedLink |= it.fragment().charFormat().isAnchor() && it.fragment().charFormat().fontUnderline();
    EXPECT_TRUE(underlinedLink);

    DocumentViewer missing(QStringLiteral("en/NOPE.md"), openUrl);
    EXPECT_EQ(missing.findChild<QLabel *>(QStringLiteral("documentMessage"))->text(),
              msg("Document not found."));
    // A path into the licence files is shown as plain text, without a browser. The check for no
    // browser matters because QTextBrowser is itself a QTextEdit, so the search on the next line
    // would find either.
    DocumentViewer file(QStringLiteral("licenses/zlib"), openUrl);
    EXPECT_FALSE(file.browser());
    EXPECT_EQ(file.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("zlib licence"));
}

TEST_F(LegalPagesTest, BrokenBundleShowsTheLoadFailureAndRetryReadsAgain)
{
    // Valid JSON, but with no files and no entries, so the parser refuses it while the file itself
    // can be read.
    write("{\"documents\": {}}");
    LicensesPage page(QStringLiteral("en"), openUrl);
    EXPECT_EQ(page.message()->text(), msg("Could not load the document."));
    // The page is never shown, so isVisible() would be false in both states. isHidden() tells
    // whether the button itself was hidden.
    EXPECT_FALSE(page.retryButton()->isHidden());
    DocumentViewer viewer(QStringLiteral("en/EULA.md"), openUrl);
    EXPECT_FALSE(viewer.browser());

    // The path stays the same, so this passes only if a failed load is not kept and Retry reads
    // the file again. The viewer was also built on the broken bundle and needs its own retry.
    write(bytes(fixtureBundle()));
    page.retryButton()->click();
    EXPECT_TRUE(page.retryButton()->isHidden());
    EXPECT_EQ(page.list()->count(), 4);
    for (QPushButton *button : viewer.findChildren<QPushButton *>())
        if (button->text() == msg("Retry"))
            button->click();
    EXPECT_TRUE(viewer.browser());
}

TEST_F(LegalPagesTest, LicencesSearchAndTheModelPage)
{
    LicensesPage page(QStringLiteral("en"), openUrl);
    ASSERT_EQ(page.list()->count(), 4);
    EXPECT_TRUE(page.list()->item(0)->text().startsWith(QStringLiteral("Gemma 4 E4B")));
    // Typed key by key, as a user would, so the list has to filter as the text changes. Capitals
    // must still find "zlib".
    QTest::keyClicks(page.search(), QStringLiteral("ZLIB"));
    ASSERT_EQ(page.list()->count(), 1);
    EXPECT_TRUE(page.list()->item(0)->text().startsWith(QStringLiteral("zlib")));
    page.search()->clear();
    QTest::keyClicks(page.search(), QStringLiteral("licence"));
    EXPECT_EQ(page.list()->count(), 0);
    EXPECT_EQ(page.message()->text(), msg("No matching licenses."));

    // An empty search brings back the whole list, so row 0 is the model again.
    page.search()->clear();
    LicenseTextPage *model = page.openRow(0);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->windowTitle(), QStringLiteral("Gemma 4 E4B"));
    QStringList links;
    // The arrow at the end of a button's text marks a link that leaves the program; each one is
    // clicked so that its address lands in the fixture's list.
    for (QPushButton *button : model->findChildren<QPushButton *>())
        if (button->text().endsWith(QStringLiteral(" ↗"))) {
            links << button->text();
            button->click();
        }
    EXPECT_EQ(links.size(), 3);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].path().endsWith(QStringLiteral("/gemma/apache_2")));
    EXPECT_TRUE(opened[2].path().endsWith(QStringLiteral("/gemma/prohibited_use_policy")));

    // One click on a tile opens it; so does Enter, which leaves the notices tile alone.
    model->close();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QListWidget *list = page.list();
    // visualItemRect() gives viewport coordinates, so the click must go to the viewport and not to
    // the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    const auto pages = [&] { return page.findChildren<LicenseTextPage *>(); };
    ASSERT_EQ(pages().size(), 1);
    EXPECT_EQ(pages().first()->windowTitle(), QStringLiteral("another"));
    pages().first()->close();
    // pages() counts child widgets, and a closed page is deleted only when its deferred delete
    // event is handled. Handling it here keeps the closed page out of the next count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    list->setCurrentRow(2);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(pages().size(), 1);
    EXPECT_EQ(pages().first()->windowTitle(), QStringLiteral("Qt 6"));
    EXPECT_TRUE(page.findChildren<DocumentViewer *>().isEmpty());
}

TEST(LegalPlainText, LongLicenceBuildsBlocksAsTheReaderScrolls)
{
    QStringList lines;
    // 20000 lines at forty to a block make the 500 blocks expected below.
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("line %1 of a long licence text").arg(i);
    PlainTextView view(lines.join(QLatin1Char('\n')));
    view.resize(600, 400);
    view.show();
    ASSERT_EQ(view.blockCount(), 500);
    // Only a few blocks are built for a 400 pixel high view; building all 500 at once is what the
    // view is meant to avoid.
    const int first = view.blocksShown();
    EXPECT_LT(first, 10);
    // The reader starts at the top.
    view.edit()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.edit()->textCursor().position(), 0);
    EXPECT_FALSE(view.edit()->textCursor().hasSelection());
    EXPECT_EQ(view.edit()->verticalScrollBar()->value(), 0);
    QScrollBar *bar = view.edit()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_GT(view.blocksShown(), first);
    // Each jump to the end can add blocks, which moves the end further down, so the jump is
    // repeated. At one block a time at most 499 rounds are needed; the limit of 1000 ends the loop
    // if scrolling stops adding any.
    for (int i = 0; i < 1000 && view.blocksShown() < view.blockCount(); ++i)
        bar->setValue(bar->maximum());
    EXPECT_EQ(view.blocksShown(), view.blockCount());
    EXPECT_TRUE(view.edit()->toPlainText().endsWith(QStringLiteral("line 19999 of a long licence text")));
    // Every line, first block or appended, is laid out 1.5 lines apart.
    const QTextDocument *document = view.edit()->document();
    // These are Qt's text blocks, one for each line, not the view's blocks of forty lines.
    EXPECT_EQ(document->blockCount(), 20000);
    const qreal single = QFontMetricsF(view.edit()->font()).lineSpacing();
    const auto top = [&](int index) {
        return document->documentLayout()->blockBoundingRect(document->findBlockByNumber(index)).top();
    };
    // The pair 39 and 40 spans the seam between the first block and the first appended one, where
    // a gap or a lost line format would show. The others lie inside the first block, inside the
    // second and at the very end. One pixel is allowed for rounding.
    for (const int index : { 0, 39, 40, 19998 })
        EXPECT_NEAR(top(index + 1) - top(index), 1.5 * single, 1.0) << index;
}

// The bundle the build made from the linked libraries opens, with the model first.
TEST(LegalBundle, TheBuiltBundleLoads)
{
    const QString built = qEnvironmentVariable("BUILT_LEGAL_BUNDLE");
    // Fails rather than skips when the variable is not set, so a build that does not pass its
    // bundle is noticed.
    ASSERT_FALSE(built.isEmpty());
    QFile file(built);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<LegalBundle> bundle = parseLegalBundle(file.readAll(), &error);
    ASSERT_TRUE(bundle) << error.toStdString();
    for (const char *document : { "en/PRIVACY.md", "en/EULA.md", "en/THIRD-PARTY-NOTICES.md", "ko/PRIVACY.md",
                                  "ko/EULA.md", "ko/THIRD-PARTY-NOTICES.md" })
        EXPECT_TRUE(bundle->documents.contains(QLatin1String(document))) << document;
    const QList<LicenseItem> items = licenseItems(*bundle);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().name, QStringLiteral("Gemma 4 E4B"));
    QStringList names;
    for (const LicenseItem &item : items)
        names << item.name;
    for (const char *component : { "Qt 6", "QCoro", "OpenSSL", "libarchive", "JSON for Modern C++ (nlohmann-json)",
                                   "llama.cpp (llama-server)" })
        EXPECT_TRUE(names.contains(QLatin1String(component))) << component;
    // The Korean terms link to the English ones inside the bundle.
    EXPECT_EQ(bundleLinkTarget(*bundle, QStringLiteral("ko/EULA.md"), QStringLiteral("../en/EULA.md")),
              QStringLiteral("en/EULA.md"));
}

// Pictures for a person to look at: About, a document, the list and the model licence.
TEST(LegalScreenshots, AboutDocumentsAndLicences)
{
    // The pictures are made on request only; without a folder the test is skipped.
    const QString folder = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELKARION_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    qputenv("VELKARION_LEGAL_BUNDLE", qgetenv("BUILT_LEGAL_BUNDLE"));
    ThemeController controller(new SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    const auto save = [&](QWidget &widget, const QString &name) {
        widget.show();
        // A theme change may still be running, and a picture taken then would show colours
        // halfway. The wait is entered only while a transition runs, as otherwise the spy would
        // sit out its full two seconds.
        if (controller.runningTransitions() > 0) {
            QSignalSpy finished(&controller, &ThemeController::transitionFinished);
            finished.wait(2000);
        }
        // Layout changes are posted as events; without this the picture could show the old sizes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A failed ASSERT returns from this lambda only, so the remaining pictures are still made.
        ASSERT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    const OpenUrl ignore = [](const QUrl &) {};
    for (const char *language : { "en", "ko" }) {
        // Two languages times two modes times four widgets give sixteen files, such as
        // about-en-light.png. Language and mode are set before the widgets are built.
        for (const bool dark : { false, true }) {
            l10n::installUiLanguage(QLatin1String(language));
            controller.setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(language),
                                                                dark ? QStringLiteral("dark") : QStringLiteral("light"));
            AboutDialog about(QLatin1String(language), ignore);
            save(about, QStringLiteral("about") + suffix);
            DocumentViewer privacy(documentFolder(QLatin1String(language)) + QStringLiteral("/PRIVACY.md"), ignore);
            privacy.resize(720, 640);
            save(privacy, QStringLiteral("document-privacy") + suffix);
            LicensesPage licences(QLatin1String(language), ignore);
            licences.resize(720, 640);
            save(licences, QStringLiteral("licenses") + suffix);
            LicenseTextPage *model = licences.openRow(0);
            ASSERT_TRUE(model);
            save(*model, QStringLiteral("license-gemma") + suffix);
            model->close();
        }
    }
    // This test has no fixture to tidy up after it, so the language and the variable are reset by
    // hand.
    l10n::installUiLanguage(QStringLiteral("en"));
    qunsetenv("VELKARION_LEGAL_BUNDLE");
}
