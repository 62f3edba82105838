/*
 * Holds the translation catalogs to the English one and to the code that asks for them. The .ts
 * files are read into message records whose source and comment are folded into a single id, and
 * the tests compare catalogs by that id. The compiled catalogs are then queried with the English
 * messages, and string literals scanned out of the C++ sources under app are looked up among the
 * English ids. Tests that read files need VELKARION_SOURCE_DIR to name the source tree.
 */
#include "l10n/catalog.h"
#include "l10n/locale_resolution.h"

#include "test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace velkarion;
using namespace velkarion::l10n;

namespace {

struct TsMessage
{
    // The source and the comment together identify a message; the same source may occur again
    // under another comment.
    QString source;
    QString comment;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// An unset variable yields an empty string, so the paths built from it would start at the
// filesystem root.
QString sourceDir() { return qEnvironmentVariable("VELKARION_SOURCE_DIR"); }

QString tsPath(const QString &code)
{
    return sourceDir() + QStringLiteral("/app/l10n/translations/velkarion_%1.ts").arg(code);
}

// Reads a .ts file in one forward pass. A message's start tag appends an empty record, and the
// source, comment and translation elements after it fill the last record, so they must come inside
// a message. Throws when the file can't be opened, isn't well formed or holds a message under
// another context.
std::vector<TsMessage> readTs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QXmlStreamReader xml(&file);
    std::vector<TsMessage> messages;
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // The context is whatever the latest name element held. A message that comes before
            // any name sees an empty context and is rejected too.
            if (context != QLatin1String(kCatalogContext))
                throw std::runtime_error("message outside the catalog context in " + path.toStdString());
            messages.emplace_back();
        } else if (name == QLatin1String("source")) {
            messages.back().source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            messages.back().comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText moves the reader on to the end
            // tag, where the attributes are gone. It also raises an error on child elements, so a
            // translation with plural forms fails the read.
            messages.back().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.back().translation = xml.readElementText();
        }
    }
    // atEnd is also true after a parse error, so without this check a broken file would pass as a
    // shorter list of messages.
    if (xml.hasError())
        throw std::runtime_error(path.toStdString() + ": " + xml.errorString().toStdString());
    return messages;
}

// Builds the id used for every comparison here: source "Edit" with comment "menu" gives "Edit
// [menu]", and without a comment just "Edit".
QString label(const TsMessage &message)
{
    return message.comment.isEmpty() ? message.source
                                     : message.source + QStringLiteral(" [") + message.comment + u']';
}

QString leadingSpace(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n).isSpace())
        ++n;
    return text.left(n);
}

QString trailingSpace(const QString &text)
{
    // Counts back from the end, so "Term: " gives one space. A text made only of whitespace is
    // returned whole, as it is by leadingSpace.
    qsizetype n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n).isSpace())
        ++n;
    return text.right(n);
}

// A full-width colon or comma (Chinese "：") carries its own space.
bool endsInFullWidthPunctuation(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    // These are Unicode blocks of CJK and full-width signs: the colon U+FF1A falls in the second
    // range, the full stop U+3002 in the first. With an ordinary space after the colon the last
    // character is that space, so the answer is false.
    return (last >= 0x3000 && last <= 0x303F) || (last >= 0xFF00 && last <= 0xFF65);
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    QStringList found;
    for (const auto &match : marker.globalMatch(text))
        found << match.captured();
    // Sorting lets a translation reorder its markers: "%2 of %1" and "%1 of %2" both give %1, %2.
    // Repeats are kept, so dropping one of two %1 still shows.
    found.sort();
    return found;
}

// A text the code asks the catalog for, with the place it was found.
struct CodeText
{
    QString text;
    QString disambiguation;
    // Path relative to the source directory, used in failure messages.
    QString where;
};

// Reads one C++ string literal (and any literals adjacent to it) at `pos`; false when the
// argument there is not a literal.
bool readLiteral(const QString &code, qsizetype &pos, QString &out)
{
    auto skipSpace = [&] {
        while (pos < code.size() && code.at(pos).isSpace())
            ++pos;
    };
    skipSpace();
    // On failure only whitespace has been skipped and `out` is untouched, so the caller can try
    // another reading from the same place.
    if (pos >= code.size() || code.at(pos) != u'"')
        return false;
    QByteArray bytes;
    // Each turn takes one literal. "Could " followed by "not save" on the next line is joined into
    // one text, as the compiler would do.
    while (pos < code.size() && code.at(pos) == u'"') {
        ++pos;
        while (pos < code.size() && code.at(pos) != u'"') {
            QChar c = code.at(pos++);
            // The escaped character is consumed together with its backslash, so \" doesn't end the
            // literal. Apart from \n and \t, the character stands for itself.
            if (c == u'\\' && pos < code.size()) {
                const QChar escaped = code.at(pos++);
                switch (escaped.unicode()) {
                case 'n': bytes += '\n'; break;
                case 't': bytes += '\t'; break;
                default: bytes += QString(escaped).toUtf8(); break;
                }
                continue;
            }
            bytes += QString(c).toUtf8();
        }
        // Steps over the closing quote and the whitespace after it, leaving `pos` on the next
        // token, where callers look for a comma.
        ++pos;
        skipSpace();
    }
    out = QString::fromUtf8(bytes);
    return true;
}

// Passes over a context given by name, such as l10n::kCatalogContext, and the comma behind it.
// False when there is no name or something other than a comma follows, as with a function call.
bool skipIdentifierThenComma(const QString &code, qsizetype &pos)
{
    while (pos < code.size() && code.at(pos).isSpace())
        ++pos;
    const qsizetype start = pos;
    while (pos < code.size() && (code.at(pos).isLetterOrNumber() || code.at(pos) == u'_'
                                 || code.at(pos) == u':'))
        ++pos;
    if (pos == start)
        return false;
    while (pos < code.size() && code.at(pos).isSpace())
        ++pos;
    return pos < code.size() && code.at(pos++) == u',';
}

std::vector<CodeText> textsInCode()
{
    // The word boundary keeps names that merely end in tr, such as str(, from matching.
    static const QRegularExpression call(
        QStringLiteral("\\b(tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP)\\s*\\("));
    std::vector<CodeText> texts;
    QDirIterator files(sourceDir() + QStringLiteral("/app"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString code = QString::fromUtf8(test::readFile(path));
        for (const auto &match : call.globalMatch(code)) {
            qsizetype pos = match.capturedEnd();
            const bool withContext = match.captured(1).contains(QLatin1String("ranslate"));
            if (withContext) {
                QString context;
                if (readLiteral(code, pos, context)) {
                    if (pos >= code.size() || code.at(pos++) != u',')
                        continue;
                    // The catalog answers only our own contexts.
                    EXPECT_TRUE(context == QLatin1String(kCatalogContext)
                                || context.startsWith(QLatin1String("velkarion::")))
                        << "context " << context.toStdString() << " in " << path.toStdString();
                } else if (!skipIdentifierThenComma(code, pos)) {
                    continue;
                }
            }
            CodeText found;
            // Calls whose text is a variable, and declarations such as tr(const char *), hold no
            // literal here and are left out of the scan.
            if (!readLiteral(code, pos, found.text))
                continue;
            if (pos < code.size() && code.at(pos) == u',') {
                ++pos;
                // The result is ignored on purpose: when the second argument isn't a literal, the
                // disambiguation stays empty and the text is looked up without one.
                readLiteral(code, pos, found.disambiguation);
            }
            // The extra one drops the slash, so the path starts with "app/".
            found.where = path.mid(sourceDir().size() + 1);
            texts.push_back(found);
        }
    }
    return texts;
}

} // namespace

TEST(Catalog, EveryLanguageHoldsEveryMessageFinished)
{
    const std::vector<TsMessage> english = readTs(tsPath(QStringLiteral("en")));
    // A lower bound, so that an empty or cut-down English file can't let the loops below pass with
    // nothing to compare.
    ASSERT_GT(english.size(), 230u);
    QSet<QString> ids;
    for (const TsMessage &message : english) {
        EXPECT_FALSE(ids.contains(label(message))) << "twice: " << label(message).toStdString();
        ids.insert(label(message));
    }

    // The table includes English, so the reference file is held to its own rules as well: its
    // translations must be finished and not blank.
    for (const UiLanguage &language : uiLanguageTable()) {
        SCOPED_TRACE(language.code.toStdString());
        const std::vector<TsMessage> messages = readTs(tsPath(language.code));
        // Points into `messages`, which must not change while the map is in use.
        std::map<QString, const TsMessage *> byId;
        for (const TsMessage &message : messages)
            EXPECT_TRUE(byId.emplace(label(message), &message).second)
                << "twice: " << label(message).toStdString();
        for (const TsMessage &reference : english) {
            const auto found = byId.find(label(reference));
            if (found == byId.end()) {
                ADD_FAILURE() << "missing: " << label(reference).toStdString();
                continue;
            }
            const TsMessage &message = *found->second;
            EXPECT_TRUE(message.type.isEmpty())
                << message.type.toStdString() << ": " << label(message).toStdString();
            EXPECT_FALSE(message.translation.trimmed().isEmpty())
                << "empty: " << label(message).toStdString();
            // Compared with the source text rather than the English translation, since the source
            // is what the code passes in.
            EXPECT_EQ(placeholders(message.translation), placeholders(reference.source))
                << label(message).toStdString();
            // A translation glued to what follows it ("용어:" + term) reads as one word.
            EXPECT_EQ(leadingSpace(message.translation), leadingSpace(reference.source))
                << "leading whitespace: " << label(message).toStdString();
            if (!endsInFullWidthPunctuation(message.translation)) {
                EXPECT_EQ(trailingSpace(message.translation), trailingSpace(reference.source))
                    << "trailing whitespace: " << label(message).toStdString();
            }
            // Matched entries are removed, so what remains after the loop is in this language but
            // not in English.
            byId.erase(found);
        }
        for (const auto &[id, message] : byId)
            ADD_FAILURE() << "not in the English catalog: " << id.toStdString();
    }
}

TEST(Catalog, CompiledCatalogsAnswerEveryMessage)
{
    const std::vector<TsMessage> english = readTs(tsPath(QStringLiteral("en")));
    for (const UiLanguage &language : uiLanguageTable()) {
        SCOPED_TRACE(language.code.toStdString());
        const Catalog catalog(language.code);
        for (const TsMessage &message : english) {
            const QByteArray source = message.source.toUtf8();
            const QByteArray comment = message.comment.toUtf8();
            // An empty result counts as a missing message. A message without a comment is asked
            // for with null, not with an empty string.
            EXPECT_FALSE(catalog.text(source.constData(),
                                      comment.isEmpty() ? nullptr : comment.constData())
                             .isEmpty())
                << label(message).toStdString();
        }
    }
}

TEST(Catalog, TheTwoEditMessagesDifferOutsideEnglish)
{
    for (const UiLanguage &language : uiLanguageTable()) {
        const Catalog catalog(language.code);
        const QString menu = catalog.text("Edit", "menu");
        const QString button = catalog.text("Edit", "button");
        // Two empty answers would be equal, so this tells a missing message from an untranslated
        // distinction. For English it is the only check, as both texts may match there.
        ASSERT_FALSE(menu.isEmpty());
        ASSERT_FALSE(button.isEmpty());
        if (language.code != QLatin1String("en")) {
            EXPECT_NE(menu, button) << language.code.toStdString();
        }
    }
}

TEST(Catalog, KoreanTellsThePickerFromTheNoteRelink)
{
    const Catalog korean(QStringLiteral("ko"));
    EXPECT_EQ(korean.text("Change target", "picker"), QStringLiteral("용도 변경"));
    EXPECT_EQ(korean.text("Change target", "note"), QStringLiteral("연결 위치 변경"));
}

TEST(Catalog, EveryTextTheCodeAsksForIsInTheCatalog)
{
    // English alone is enough, because the first test holds the other languages to the same ids.
    const std::vector<TsMessage> english = readTs(tsPath(QStringLiteral("en")));
    QSet<QString> ids;
    for (const TsMessage &message : english)
        ids.insert(label(message));

    const std::vector<CodeText> texts = textsInCode();
    // The scan must see the texts we know are there, or it proves nothing.
    const auto seen = [&texts](const char *text) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const CodeText &t) { return t.text == QString::fromUtf8(text); });
    };
    EXPECT_TRUE(seen("Could not save"));
    EXPECT_TRUE(seen("Result appears here"));
    EXPECT_TRUE(seen("Quit %1"));
    for (const CodeText &text : texts) {
        // Must follow the same format as label. A bare "Edit" in the code wouldn't match "Edit
        // [menu]", so a call has to give the comment the catalog uses.
        const QString id = text.disambiguation.isEmpty()
            ? text.text
            : text.text + QStringLiteral(" [") + text.disambiguation + u']';
        EXPECT_TRUE(ids.contains(id))
            << "not in the catalog: \"" << id.toStdString() << "\" (" << text.where.toStdString()
            << ")";
    }
}
