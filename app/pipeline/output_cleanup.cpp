/*
 * Turns raw model output into text fit to show or store: it strips thinking blocks, code fences
 * and wrapping quotes, restores line breaks from the input, lists missing protected terms and
 * rejects unusable segments. Layout restoration picks one of three strategies, each of which
 * proposes edits keyed by start offset or gives up. restoreLayout then applies the edits from the
 * end backwards and returns the output untouched if anything but white space would change. Offsets
 * are UTF-16 code units, so helpers that compare lower-cased text must not change its length.
 */
#include "pipeline/output_cleanup.h"

#include "core/json.h"
#include "pipeline/classification.h"
#include "pipeline/ecma_regex.h"
#include "pipeline/text_scanners.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace velkarion::pipeline {

namespace {

// Results come from the process-wide regex cache, so pass fixed literals here, not patterns built
// from input.
EcmaRegex pattern(const char16_t *source, EcmaRegex::Flags flags = EcmaRegex::NoFlags)
{
    return EcmaRegex::cached(QString::fromUtf16(source), flags);
}

bool hasTwoGraphemes(const QString &text)
{
    // The first boundary after position 0 ends the first grapheme. If it is also the end of the
    // text, there is just one; an empty text gives no positive boundary. This stops a lone quote
    // mark from counting as both the opening and the closing one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype first = finder.toNextBoundary();
    return first > 0 && first < text.size();
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Whether `needle` occurs in `haystack` with no ASCII word character right before or after it:
// what "\b" + needle + "\b" finds for a needle that starts and ends with a word character.
bool containsWholeWord(QStringView haystack, QStringView needle)
{
    // Restarting one unit further on tries overlapping occurrences too. Looking for "cat" in
    // "concat cat" rejects offset 3, because "n" precedes it, and accepts offset 7.
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        const bool clearBefore = at == 0 || !isAsciiWordChar(haystack[at - 1].unicode());
        const bool clearAfter = end == haystack.size() || !isAsciiWordChar(haystack[end].unicode());
        if (clearBefore && clearAfter)
            return true;
    }
    return false;
}

// Replaces the range from its map key up to `end`, exclusive, with `replacement`.
struct Edit
{
    qsizetype end = 0;
    QString replacement;
};
using Edits = std::map<qsizetype, Edit>; // by start position, one edit each

void addEdit(Edits &edits, qsizetype start, qsizetype end, const QString &replacement)
{
    // The first edit at a start position wins; a later one for the same start is ignored.
    edits.try_emplace(start, Edit { end, replacement });
}

// The line-break string repeated as often as the input has line feeds between two lines.
QString gapReplacement(
    const QString &input, const TextRange &before, const TextRange &after, const QString &lineBreak)
{
    // Counting line feeds treats CRLF as one break. Blank lines survive: "a\n\nb" gives two
    // breaks. A gap with carriage returns alone counts zero and still gets one break.
    const qsizetype feeds
        = QStringView(input).mid(before.end, after.start - before.end).count(u'\n');
    return lineBreak.repeated(std::max<qsizetype>(feeds, 1));
}

QStringList piecesAt(const QString &text, const QList<qsizetype> &boundaries)
{
    // The cuts must be in ascending order. N cuts give N + 1 pieces that join back to the whole
    // text, and the last one may be empty.
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype cut : boundaries) {
        pieces << text.mid(from, cut - from);
        from = cut;
    }
    pieces << text.mid(from);
    return pieces;
}

// The three ways of restoring the layout (same line count, sentence-aligned, anchored) each give
// the edits, or nullopt when the output must stay as it is.
std::optional<Edits> sameLineCountEdits(const QString &input, const QString &output,
    const QList<TextRange> &inLines, const QList<TextRange> &outLines, const QString &lineBreak)
{
    Edits edits;
    // The caller guarantees equal line counts, so both lists can share the index. An equal count
    // can be a coincidence; requiring the input line's protected tokens and the same number of
    // sentences in its partner catches content that moved between lines.
    for (qsizetype i = 0; i < inLines.size(); ++i) {
        const QString inLine = input.mid(inLines[i].start, inLines[i].end - inLines[i].start);
        const QString outLine = output.mid(outLines[i].start, outLines[i].end - outLines[i].start);
        if (!sameProtectedTokens(inLine, outLine)
            || sentenceBoundaries(inLine).size() != sentenceBoundaries(outLine).size())
            return std::nullopt;
    }
    // Only the gaps between lines are edited. lineRanges() trims lines and skips blank ones, so
    // these gaps hold nothing but white space.
    for (qsizetype i = 1; i < outLines.size(); ++i)
        addEdit(edits, outLines[i - 1].end, outLines[i].start,
            gapReplacement(input, inLines[i - 1], inLines[i], lineBreak));
    return edits;
}

struct Anchor
{
    // Start of the first occurrence; meaningful only when `count` is above zero.
    qsizetype start = 0;
    qsizetype count = 0; // non-overlapping occurrences, as a global search counts them
};

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Lower-cases ASCII letters only, so every offset stays where it was.
QString asciiLowered(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(asciiLower(c.unicode()));
    return out;
}

// Finds the case-insensitive pattern "\b" first "\s+" second "\b" in the output, for words made
// of ASCII letters and apostrophes. The pattern changes with every input line; compiling one
// per line, or scanning the whole output per line, would dominate the time spent on a long text.
// A match can only start where a word character follows a non-word character and must run up to
// white space, so the output is indexed once by those runs, lower-cased.
class AnchorFinder
{
public:
    // `lowered` is the output with ASCII letters lower-cased; it must outlive the finder.
    explicit AnchorFinder(const QString &lowered)
        : m_text(lowered)
    {
        const qsizetype n = lowered.size();
        for (qsizetype at = 0; at < n; ++at) {
            // Only positions where a word begins are indexed, which stands in for the pattern's
            // leading "\b".
            if (!isAsciiWordChar(lowered[at].unicode())
                || (at > 0 && isAsciiWordChar(lowered[at - 1].unicode())))
                continue;
            qsizetype end = at;
            while (end < n && !isEcmaSpace(lowered[end].unicode()))
                ++end;
            // Positions inside this run are visited too: "bar" in "foo-bar" starts a word.
            m_starts[QStringView(lowered).mid(at, end - at)].append(at);
        }
    }

    Anchor find(const QString &first, const QString &second) const
    {
        const QString firstKey = asciiLowered(first);
        const QString secondKey = asciiLowered(second);
        Anchor anchor;
        // The run up to white space must equal the first word exactly, because the pattern wants
        // white space right after it. "hi, there" is indexed under "hi," and so is not found for
        // "hi".
        const auto it = m_starts.constFind(QStringView(firstKey));
        if (it == m_starts.constEnd())
            return anchor;
        qsizetype searchFrom = 0;
        for (const qsizetype at : *it) {
            // Skips starts inside the previous match, as a global search would. Searching "the the
            // the" for "the" followed by "the" matches at 0 and ends at 7, so the start at 4 is
            // passed over and the count is 1.
            if (at < searchFrom)
                continue;
            qsizetype pos = at + firstKey.size();
            const qsizetype spaceStart = pos;
            while (pos < m_text.size() && isEcmaSpace(m_text[pos].unicode()))
                ++pos;
            const qsizetype end = pos + secondKey.size();
            // The words need at least one white-space character between them. Near the end of the
            // text mid() returns a shorter view, which fails the comparison; `end` is checked
            // again before it is used as an index.
            if (pos == spaceStart || QStringView(m_text).mid(pos, secondKey.size()) != secondKey
                || (end < m_text.size() && isAsciiWordChar(m_text[end].unicode())))
                continue;
            if (anchor.count++ == 0)
                anchor.start = at;
            searchFrom = end;
        }
        return anchor;
    }

private:
    const QString &m_text;
    // The keys are views into the lowered text, so that string must not be modified while the
    // finder is in use. Each list is in ascending order, which find() relies on.
    QHash<QStringView, QList<qsizetype>> m_starts;
};

std::optional<Edits> sentenceAlignedEdits(const QString &input, const QString &output,
    const QList<TextRange> &inLines, const QList<qsizetype> &inBoundaries,
    const QList<qsizetype> &outBoundaries, const QString &lineBreak)
{
    // restoreLayout() has already checked that both texts have the same number of boundaries, so
    // the piece lists are equally long and can be compared by index.
    const QStringList inPieces = piecesAt(input, inBoundaries);
    const QStringList outPieces = piecesAt(output, outBoundaries);
    for (qsizetype i = 0; i < inPieces.size(); ++i)
        if (!sameProtectedTokens(inPieces[i], outPieces[i]))
            return std::nullopt;
    Edits edits;
    for (qsizetype i = 0; i + 1 < inLines.size(); ++i) {
        // The caller checked that each line except the last ends on a sentence boundary, so the
        // lookup succeeds. The boundary with the same number in the output is where the line break
        // belongs.
        const qsizetype k = inBoundaries.indexOf(inLines[i].end);
        const qsizetype start = outBoundaries[k];
        qsizetype end = start;
        // The white space after the sentence is replaced by the break. If there is none between
        // two sentences, the edit is a pure insertion, which the final comparison in
        // restoreLayout() refuses.
        while (end < output.size() && isEcmaSpace(output[end].unicode()))
            ++end;
        addEdit(edits, start, end, gapReplacement(input, inLines[i], inLines[i + 1], lineBreak));
    }
    return edits;
}

std::optional<Edits> anchoredEdits(const QString &input, const QString &output,
    const QList<TextRange> &inLines, const QString &lineBreak)
{
    // A line break is placed only after one of these characters, so a line start found in the
    // middle of a sentence does not split it.
    static const QString gapEnders = QString::fromUtf16(u".!?:;。！？");
    static const EcmaRegex wordPattern = pattern(u"[A-Za-z]+(?:['’][A-Za-z]+)?");
    // A full lower-casing may change the length (U+0130 becomes two code units) and with it every
    // offset; the words compared are ASCII, so ASCII lower-casing is all that is needed.
    const QString lowerOutput = asciiLowered(output);
    const AnchorFinder anchors(lowerOutput);
    Edits edits;
    qsizetype previousAnchor = -1;
    // Finds each later input line in the output by its first two words. For input "Hi Bob\nSee you
    // soon." and output "Hi Bob! See you soon.", "See you" is found at 8, the gap starts at 7
    // after "!", and "bob" occurs before it, so the space at 7 becomes a line break.
    for (qsizetype i = 1; i < inLines.size(); ++i) {
        const QString line = input.mid(inLines[i].start, inLines[i].end - inLines[i].start);
        const QRegularExpressionMatch firstWord = wordPattern.match(line);
        // The line itself must begin with a Latin word. A bullet, a digit or Korean text at its
        // start gives up on the whole text, not just on this line.
        if (!firstWord.hasMatch() || firstWord.capturedStart(0) != 0)
            return std::nullopt;
        const QRegularExpressionMatch secondWord
            = wordPattern.match(line, firstWord.capturedEnd(0));
        if (!secondWord.hasMatch())
            return std::nullopt;
        const Anchor anchor = anchors.find(firstWord.captured(0), secondWord.captured(0));
        // Absent or repeated word pairs do not say where the line starts, so there is nothing to
        // choose between.
        if (anchor.count != 1)
            return std::nullopt;
        qsizetype gapStart = anchor.start;
        while (gapStart > 0 && isEcmaSpace(output[gapStart - 1].unicode()))
            --gapStart;
        // Requires white space before the anchor, a place after the previous break and a sentence
        // end before the gap. The test for zero comes before the index gapStart - 1 is used.
        if (gapStart == anchor.start || gapStart <= previousAnchor || gapStart == 0
            || !gapEnders.contains(output[gapStart - 1]))
            return std::nullopt;

        const QString previousLine
            = input.mid(inLines[i - 1].start, inLines[i - 1].end - inLines[i - 1].start);
        // The stretch between the previous break and this one, where the previous input line
        // should have ended up.
        const QStringView between = QStringView(lowerOutput)
                                        .mid(std::max<qsizetype>(previousAnchor, 0),
                                            gapStart - std::max<qsizetype>(previousAnchor, 0));
        // Words of three or more ASCII letters: the maximal letter runs "[A-Za-z]{3,}" finds.
        bool hasLongWord = false;
        // One shared long word is enough evidence that the previous line is in this stretch, so
        // the loop stops at the first hit.
        bool sharesWord = false;
        for (qsizetype at = 0; at < previousLine.size() && !sharesWord;) {
            qsizetype end = at;
            while (end < previousLine.size() && isAsciiLetter(previousLine[end]))
                ++end;
            if (end - at >= 3) {
                hasLongWord = true;
                sharesWord = containsWholeWord(between, previousLine.mid(at, end - at).toLower());
            }
            // A non-letter produces an empty run, so step over it by one; otherwise the loop would
            // not advance.
            at = end == at ? at + 1 : end;
        }
        if (!hasLongWord || !sharesWord)
            return std::nullopt;
        addEdit(edits, gapStart, anchor.start,
            gapReplacement(input, inLines[i - 1], inLines[i], lineBreak));
        // Holds the start of the gap, not of the anchor, so the next gap has to lie strictly after
        // it.
        previousAnchor = gapStart;
    }
    return edits;
}

} // namespace

QString cleanForDisplay(const QString &raw)
{
    static const QString closeThink = QStringLiteral("</think>");
    QString text = raw;
    // Drops everything up to and including the first closing tag, even when no opening tag came
    // before it. "notes</think>Hi" becomes "Hi".
    if (const qsizetype at = text.indexOf(closeThink); at >= 0)
        text = text.mid(at + closeThink.size());
    // Cheap checks first: an answer can be megabytes long, and this runs on the window's thread.
    if (text.contains(QLatin1String("<think>")))
        text = pattern(u"<think>[\\s\\S]*?</think>").replace(text, QString());
    text = text.trimmed();
    if (text.startsWith(QLatin1String("```"))) {
        // The text was trimmed just before, so an opening fence sits at offset 0. Its language
        // word goes with it if it is made of letters; the closing fence is removed only at the
        // very end of the text.
        text = pattern(u"^```[a-zA-Z]*\\n?").replace(text, QString());
        text = pattern(u"\\n?```$").replace(text, QString()).trimmed();
    }
    const std::pair<QChar, QChar> pairs[]
        = { { u'"', u'"' }, { QChar(0x201C), QChar(0x201D) }, { u'\'', u'\'' } };
    // Each pair is tried once, in this order, on the result of the one before. Double quotes
    // around single quotes therefore both come off, while single quotes around double quotes lose
    // only the outer pair.
    for (const auto &[open, close] : pairs) {
        if (text.startsWith(open) && text.endsWith(close) && hasTwoGraphemes(text)) {
            const QString inner = text.mid(1, text.size() - 2);
            // An opening quote inside means the outer marks may not belong together, as in "a" and
            // "b", so the text keeps them.
            if (!inner.contains(open))
                text = inner;
        }
    }
    return text;
}

QString displayText(const engines::GenerationResult &result)
{
    if (result.error || result.refused)
        return QString();
    return cleanForDisplay(result.text);
}

std::optional<QString> layoutStatusFor(
    const LayoutFacts &facts, const PromptBundle &bundle, const QString &requestText)
{
    // The first matching condition names the status, so the order matters: a failed result is
    // reported as an error even if it is also truncated. No status at all means the layout may be
    // restored.
    if (facts.hasError)
        return QStringLiteral("generation_error");
    if (facts.refused)
        return QStringLiteral("refused");
    if (facts.truncated || facts.finishReason != QLatin1String("stop"))
        return QStringLiteral("incomplete");
    if (bundle.task == WritingTask::Compose)
        return QStringLiteral("composition");
    if (!bundle.authorInput.editingRequest.trimmed().isEmpty())
        return QStringLiteral("editing_request");
    if (!requestText.contains(u'\n'))
        return QStringLiteral("single_line");
    return std::nullopt;
}

void applyLayoutStep(
    engines::GenerationResult &result, const PromptBundle &bundle, const QString &requestText)
{
    result.layoutStatus = layoutStatusFor(LayoutFacts { result.error.has_value(), result.refused,
                                              result.truncated, result.finishReason },
        bundle, requestText);
    // Text is changed only when no skip reason was recorded, so layoutStatus must be set before
    // this test.
    if (!result.layoutStatus)
        result.text = restoreLayout(requestText, result.text);
}

bool isCodeLike(const QString &text)
{
    if (text.contains(QLatin1String("```")) || text.contains(QLatin1String("~~~"))
        || text.contains(u'\t'))
        return true;
    // Matches a line indented by at least two spaces.
    static const EcmaRegex indented = pattern(u"^ {2,}\\S", EcmaRegex::Multiline);
    // Matches a line holding a single bracket, optionally followed by a comma or semicolon, such
    // as "},".
    static const EcmaRegex loneBracket
        = pattern(u"^\\s*[{}\\[\\]]\\s*[,;]?\\s*$", EcmaRegex::Multiline);
    // Matches a line that starts and ends with a pipe, such as "| a | b |".
    static const EcmaRegex tableRow = pattern(u"^\\s*\\|.*\\|\\s*$", EcmaRegex::Multiline);
    // Each pattern needs a character most prose lacks; without it the search is skipped.
    bool doubleSpace = false;
    bool bracket = false;
    bool pipe = false;
    // One pass collects the characters the three patterns depend on. Two adjacent spaces anywhere
    // set the flag, so it can be set without an indented line, but an indented line cannot be
    // missed.
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u' ':
            doubleSpace = doubleSpace || (i > 0 && text[i - 1] == u' ');
            break;
        case u'{':
        case u'}':
        case u'[':
        case u']':
            bracket = true;
            break;
        case u'|':
            pipe = true;
            break;
        default:
            break;
        }
    }
    return (doubleSpace && indented.test(text)) || (bracket && loneBracket.test(text))
        || (pipe && tableRow.test(text));
}

QList<TextRange> lineRanges(const QString &text)
{
    // The ranges are trimmed, non-empty and in ascending order. "a\n\n  b " gives 0 to 1 and 5 to
    // 6.
    QList<TextRange> ranges;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        // Skips a whole run of line-end characters, so CRLF and empty lines produce no ranges of
        // their own.
        while (at < n && (text[at] == u'\n' || text[at] == u'\r'))
            ++at;
        qsizetype end = at;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        qsizetype start = at;
        qsizetype stop = end;
        while (start < stop && isEcmaSpace(text[start].unicode()))
            ++start;
        while (stop > start && isEcmaSpace(text[stop - 1].unicode()))
            --stop;
        if (stop > start)
            ranges.append(TextRange { start, stop });
        at = end;
    }
    return ranges;
}

QList<qsizetype> sentenceBoundaries(const QString &text)
{
    static const QSet<QString> abbreviations { QStringLiteral("mr"), QStringLiteral("mrs"),
        QStringLiteral("ms"), QStringLiteral("dr"), QStringLiteral("prof"), QStringLiteral("sr"),
        QStringLiteral("jr"), QStringLiteral("e.g"), QStringLiteral("i.e"), QStringLiteral("vs"),
        QStringLiteral("etc") };
    const QList<TextRange> marks = scan::sentencePunctuation(text);
    // Without punctuation there can be no boundary, so the protected spans need not be computed.
    if (marks.isEmpty())
        return {};
    const QList<TextRange> protectedRanges = scan::protectedSpans(text);

    QList<qsizetype> boundaries;
    // Matches come in text order, so the protected range and the line start are tracked as the
    // scan moves on instead of being searched for again from the start.
    qsizetype nextRange = 0;
    qsizetype lineStart = 0;
    qsizetype scanned = 0;
    for (const TextRange &mark : marks) {
        const qsizetype start = mark.start;
        // Drops spans that end at or before this mark. Both lists must be in ascending order,
        // because nextRange does not go back.
        while (nextRange < protectedRanges.size() && protectedRanges[nextRange].end <= start)
            ++nextRange;
        // Punctuation inside a protected span does not end a sentence.
        if (nextRange < protectedRanges.size() && protectedRanges[nextRange].start <= start)
            continue;
        for (; scanned < start; ++scanned)
            if (text[scanned] == u'\n')
                lineStart = scanned + 1;
        // Walks back over word characters and dots to get the token before the mark, so the last
        // dot of "e.g." yields "e.g", as the abbreviation list spells it.
        qsizetype tokenStart = start;
        while (tokenStart > 0
            && (isAsciiWordChar(text[tokenStart - 1].unicode()) || text[tokenStart - 1] == u'.'))
            --tokenStart;
        const QString token = text.mid(tokenStart, start - tokenStart).toLower();
        if (abbreviations.contains(token))
            continue;
        // Only digits between the line start and the mark means a list number: in "12. Buy milk"
        // the dot after 12 is not a boundary.
        const QStringView lead = QStringView(text).mid(lineStart, start - lineStart).trimmed();
        if (!lead.isEmpty() && std::all_of(lead.cbegin(), lead.cend(), isAsciiDigit))
            continue;
        // A single capital is taken for an initial, as in "J. Smith". The token was lower-cased,
        // so the case is read from the original text.
        if (token.size() == 1 && start > 0 && text[start - 1].unicode() >= u'A'
            && text[start - 1].unicode() <= u'Z')
            continue;
        // The boundary lies just after the punctuation, so white space that follows belongs to the
        // next piece.
        boundaries.append(mark.end);
    }
    return boundaries;
}

bool sameProtectedTokens(const QString &first, const QString &second)
{
    std::optional<QList<QStringView>> secondNumbers; // computed on first need
    // Works in one direction: tokens of `first` must occur in `second`, while additional tokens in
    // `second` are not looked at. Callers pass the input first and the output second.
    for (const TextRange &range : scan::protectedTokens(first)) {
        const QStringView token = QStringView(first).mid(range.start, range.end - range.start);
        bool occurs = false;
        // The first character picks the comparison: a digit means a number, a backtick means code
        // compared literally, and the rest are whole words. front() needs a non-empty token.
        if (isAsciiDigit(token.front())) {
            if (!secondNumbers) {
                secondNumbers.emplace();
                for (const TextRange &n : scan::numbers(second))
                    secondNumbers->append(QStringView(second).mid(n.start, n.end - n.start));
            }
            // Compares with whole numbers found in `second`, so a digit sequence that is just part
            // of a longer number does not count.
            occurs = secondNumbers->contains(token);
        } else if (token.front() == u'`') {
            occurs = second.contains(token);
        } else {
            occurs = containsWholeWord(second, token);
        }
        if (!occurs)
            return false;
    }
    return true;
}

QString collapseWhitespace(const QString &text)
{
    // By hand rather than with "\\s+": the layout step runs it twice on texts of up to 16000
    // code units, and one match object per run of spaces costs more than the rest of the step.
    QString out(text.size(), Qt::Uninitialized);
    QChar *const begin = out.data();
    // The buffer is large enough: a space is written only in place of at least one skipped
    // character.
    QChar *write = begin;
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isEcmaSpace(c.unicode())) {
            pendingSpace = true;
            continue;
        }
        // A space is written only when another character follows and something precedes it, which
        // drops leading and trailing white space. "  a \n b " becomes "a b".
        if (pendingSpace && write != begin)
            *write++ = u' ';
        pendingSpace = false;
        *write++ = c;
    }
    out.truncate(write - begin);
    return out;
}

QString restoreLayout(const QString &input, const QString &output)
{
    // Code, tables and overlong texts are left alone, since moving line breaks there could do
    // damage or cost too much.
    if (!input.contains(u'\n') || input.size() > kMaxLayoutLength
        || output.size() > kMaxLayoutLength || isCodeLike(input) || isCodeLike(output))
        return output;
    const QList<TextRange> inLines = lineRanges(input);
    if (inLines.size() < 2)
        return output;
    // A single CRLF anywhere in the input makes CRLF the break for every restored gap.
    const QString lineBreak
        = input.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

    const QList<TextRange> outLines = lineRanges(output);
    std::optional<Edits> edits;
    // With equal line counts only the line-by-line strategy is tried; if it gives up, the others
    // are not used as a fallback.
    if (outLines.size() == inLines.size()) {
        edits = sameLineCountEdits(input, output, inLines, outLines, lineBreak);
    } else {
        const QList<qsizetype> inBoundaries = sentenceBoundaries(input);
        const QList<qsizetype> outBoundaries = sentenceBoundaries(output);
        bool aligned = inBoundaries.size() == outBoundaries.size();
        // Sentence alignment needs equal boundary counts and a boundary at the end of each input
        // line but the last. A heading without punctuation fails this and leads to the anchored
        // strategy.
        for (qsizetype i = 0; aligned && i + 1 < inLines.size(); ++i)
            aligned = inBoundaries.contains(inLines[i].end);
        edits = aligned
            ? sentenceAlignedEdits(input, output, inLines, inBoundaries, outBoundaries, lineBreak)
            : anchoredEdits(input, output, inLines, lineBreak);
    }
    if (!edits)
        return output;

    QString result = output;
    qsizetype limit = output.size(); // edits must not overlap
    // Going from the last edit to the first keeps the start offsets of the remaining edits valid,
    // although the replacements change the length of `result`.
    for (auto it = edits->crbegin(); it != edits->crend(); ++it) {
        const qsizetype start = it->first;
        const qsizetype end = it->second.end;
        // `limit` is the start of the edit applied just before, so an edit reaching past it would
        // overlap text already replaced. One bad edit discards them all.
        if (end > limit || end < start)
            return output;
        // Checks the original output, not `result`, so that an edit can only ever overwrite white
        // space.
        for (qsizetype i = start; i < end; ++i)
            if (!isEcmaSpace(output[i].unicode()))
                return output;
        result.replace(start, end - start, it->second.replacement);
        limit = start;
    }
    // Final proof that the words are unchanged: apart from the amount and kind of white space,
    // both texts must be equal. This also refuses a break inserted where the output had no space.
    return collapseWhitespace(result) == collapseWhitespace(output) ? result : output;
}

QStringList findMissingTerms(const AuthorInput &authorInput, const QString &output)
{
    QStringList missing;
    // Prepared once so that the output is not validated again for each term.
    const EcmaSubject subject(output);
    for (const QString &term : authorInput.protectedTerms)
        if (!termOccursIn(term, subject))
            missing << term;
    return missing;
}

QString unwrapSegmentAnswer(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    // Only an answer that starts with a quote can be a JSON string, so other answers skip the
    // decoding.
    if (!trimmed.startsWith(u'"'))
        return trimmed;
    // Decoding removes the quotes and resolves escapes such as \n. If the text is not valid JSON,
    // as in "Hi" she said, it is returned trimmed with its quotes in place.
    if (const auto json = core::decodeJson(trimmed.toUtf8()))
        if (const auto text = core::stringValue(*json))
            return text->trimmed();
    return trimmed;
}

QString validateSegment(const QString &answer, const QString &languageCode, bool strict)
{
    // Looks for refusal phrases only at the start of the answer, so the same words later in a
    // sentence pass. Non-strict calls skip this check alone.
    if (strict
        && pattern(u"(?i)^(?:I (?:can't|cannot|won't|am unable to)|I'm sorry|As an AI)\\b")
               .test(answer))
        throw SegmentRejected(QStringLiteral("refusal in isolated segment"));
    // Has to come before the script checks; otherwise an empty answer for a Korean target would be
    // reported as lacking Korean.
    if (answer.isEmpty())
        throw SegmentRejected(QStringLiteral("empty segment"));
    // The script checks cover only "en" and "ko" targets; for other languages a non-empty answer
    // passes unchanged.
    if (languageCode == QLatin1String("en") && containsHangul(answer))
        throw SegmentRejected(QStringLiteral("Korean output in English-target segment"));
    if (languageCode == QLatin1String("ko") && !containsHangul(answer))
        throw SegmentRejected(QStringLiteral("no Korean in Korean-target segment"));
    return answer;
}

} // namespace velkarion::pipeline
