#include "pipeline/text_scanners.h"

#include "pipeline/ecma_regex.h"

namespace velkarion::pipeline::scan {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}
bool wordAt(QStringView text, qsizetype i)
{
    return i >= 0 && i < text.size() && isAsciiWordChar(text[i].unicode());
}

// "\b" before a word character at `at`.
bool startsWord(QStringView text, qsizetype at)
{
    return !wordAt(text, at - 1);
}

qsizetype runOf(QStringView text, qsizetype at, bool (*belongs)(char16_t))
{
    qsizetype end = at;
    while (end < text.size() && belongs(text[end].unicode()))
        ++end;
    return end;
}

// "\b\d+(?:\.\d+)?\b" at `at`; the end of the match or -1. Greedy digits, then the optional
// fraction; without a boundary after the fraction the fraction is given up, and the integer part
// stands when a boundary follows it (a digit can never be given back to make one).
qsizetype numberAt(QStringView text, qsizetype at)
{
    if (!isDigit(text[at].unicode()) || !startsWord(text, at))
        return -1;
    const qsizetype integerEnd = runOf(text, at, isDigit);
    if (integerEnd + 1 < text.size() && text[integerEnd] == u'.'
        && isDigit(text[integerEnd + 1].unicode())) {
        const qsizetype fractionEnd = runOf(text, integerEnd + 1, isDigit);
        if (!wordAt(text, fractionEnd))
            return fractionEnd;
    }
    return wordAt(text, integerEnd) ? -1 : integerEnd;
}

// "\b[A-Za-z]+(?:[A-Z][a-z]+){1,}\b": the whole letter run must be followed by a non-word
// character and end in an upper-case letter, then at least one lower-case letter, with at least
// one letter before that upper-case one.
qsizetype camelCaseAt(QStringView text, qsizetype at)
{
    const qsizetype end = runOf(text, at, isLetter);
    if (end == at || wordAt(text, end))
        return -1;
    qsizetype lastUpper = end - 1;
    while (lastUpper >= at && !isUpper(text[lastUpper].unicode()))
        --lastUpper;
    if (lastUpper < at + 1 || lastUpper > end - 2)
        return -1;
    return end;
}

bool isLetterOrUnderscore(char16_t c)
{
    return isLetter(c) || c == u'_';
}

// "\b[A-Za-z]+_[A-Za-z_]+\b".
qsizetype snakeCaseAt(QStringView text, qsizetype at)
{
    const qsizetype lettersEnd = runOf(text, at, isLetter);
    if (lettersEnd == at || lettersEnd >= text.size() || text[lettersEnd] != u'_')
        return -1;
    const qsizetype end = runOf(text, lettersEnd + 1, isLetterOrUnderscore);
    if (end == lettersEnd + 1 || wordAt(text, end))
        return -1;
    return end;
}

// "`[^`]+`" (nonEmpty) or "`[^`]*`" at `at`.
qsizetype codeSpanAt(QStringView text, qsizetype at, bool nonEmpty)
{
    if (text[at] != u'`')
        return -1;
    const qsizetype close = text.indexOf(u'`', at + 1);
    if (close < 0 || (nonEmpty && close == at + 1))
        return -1;
    return close + 1;
}

bool isSentenceMark(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u3002' || c == u'\uFF01'
        || c == u'\uFF1F';
}

bool isCloser(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'\u201D' || c == u'\u2019' || c == u')' || c == u']';
}

bool isSpace(char16_t c)
{
    return isEcmaSpace(c);
}

// Every match left to right, none overlapping: `matchAt` gives the end of a match starting at a
// position, or -1.
template<typename MatchAt>
QList<TextRange> matchesOf(QStringView text, MatchAt matchAt)
{
    QList<TextRange> found;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = matchAt(at);
        if (end < 0) {
            ++at;
            continue;
        }
        found.append(TextRange { at, end });
        at = end;
    }
    return found;
}

} // namespace

QList<TextRange> protectedSpans(QStringView text)
{
    return matchesOf(text, [text](qsizetype at) {
        qsizetype end = codeSpanAt(text, at, false);
        if (end < 0 && text[at] == u'h' && text.mid(at).startsWith(u"http")) {
            qsizetype p = at + 4;
            if (p < text.size() && text[p] == u's')
                ++p;
            if (text.mid(p).startsWith(u"://")) {
                const qsizetype rest = p + 3;
                qsizetype stop = rest;
                while (stop < text.size() && !isSpace(text[stop].unicode()))
                    ++stop;
                if (stop > rest)
                    end = stop;
            }
        }
        return end;
    });
}

QList<TextRange> sentencePunctuation(QStringView text)
{
    QList<TextRange> found;
    qsizetype at = 0;
    while (at < text.size()) {
        if (!isSentenceMark(text[at].unicode())) {
            ++at;
            continue;
        }
        const qsizetype marksEnd = runOf(text, at, isSentenceMark);
        const qsizetype end = runOf(text, marksEnd, isCloser);
        // Giving back closers or marks would leave a non-space next, so only the longest match
        // can be followed by white space and more text.
        const qsizetype spacesEnd = runOf(text, end, isSpace);
        if (spacesEnd > end && spacesEnd < text.size()) {
            found.append(TextRange { at, end });
            at = end;
        } else {
            at = marksEnd;
        }
    }
    return found;
}

QList<TextRange> protectedTokens(QStringView text)
{
    return matchesOf(text, [text](qsizetype at) {
        qsizetype end = codeSpanAt(text, at, true);
        if (end < 0)
            end = numberAt(text, at);
        if (end < 0 && isLetter(text[at].unicode()) && startsWord(text, at)) {
            end = camelCaseAt(text, at);
            if (end < 0)
                end = snakeCaseAt(text, at);
        }
        return end;
    });
}

QList<TextRange> numbers(QStringView text)
{
    return matchesOf(text, [text](qsizetype at) { return numberAt(text, at); });
}

} // namespace velkarion::pipeline::scan
