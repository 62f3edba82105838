/*
 * Runs regular expressions written in ECMAScript syntax on Qt's PCRE2 engine. Construction passes
 * the source once through a translator that rewrites what the two dialects read differently, then
 * compiles the result; matching, counting and replacing all work on that compiled pattern. A
 * process-wide cache behind a mutex shares patterns by source and flags. Texts with lone
 * surrogates are matched through a copy of equal length, so offsets stay valid for the original.
 * An invalid pattern is no error to the callers: it simply matches nothing.
 */
#include "pipeline/ecma_regex.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace velkarion::pipeline {

namespace {

// Class bodies (without brackets) of ECMAScript's fixed character sets.
const QString kSpaceSet = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}");
const QString kWordSet = QStringLiteral("A-Za-z0-9_");
const QString kDigitSet = QStringLiteral("0-9");
const QString kLineEndSet = QStringLiteral("\\n\\r\\x{2028}\\x{2029}");

// Case folding is switched off around the ASCII word set: under PCRE2's caseless UTF matching the
// Kelvin sign and long s would otherwise join it.
const QString kWord = QStringLiteral("(?-i:[A-Za-z0-9_])");
const QString kNotWord = QStringLiteral("(?-i:[^A-Za-z0-9_])");
// True where exactly one side is an ASCII word character. The negative look-arounds also succeed
// at the ends of the text, so the ends count as non-word. Letters outside ASCII are non-word too,
// which puts a boundary between "a" and "가".
const QString kBoundary
    = QStringLiteral("(?-i:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))");
// The complement: both sides are word characters, or neither is.
const QString kNotBoundary
    = QStringLiteral("(?-i:(?<=[A-Za-z0-9_])(?=[A-Za-z0-9_])|(?<![A-Za-z0-9_])(?![A-Za-z0-9_]))");

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The braced form takes a code point of any length, so no following digit in the pattern can be
// read as part of it.
QString codePointEscape(char32_t code)
{
    return QStringLiteral("\\x{%1}").arg(code, 0, 16);
}

// Rewrites ECMAScript pattern syntax into a PCRE2 pattern with the same meaning.
class Translator
{
public:
    Translator(const QString &source, EcmaRegex::Flags flags)
        : m_src(source)
        , m_flags(flags)
    {
    }

    // One pass from left to right. The position already stands behind the current character when a
    // helper is called, and the helper leaves it behind the whole construct. Groups, quantifiers
    // and plain characters are copied as they are.
    QString run()
    {
        while (m_pos < m_src.size()) {
            const QChar c = m_src.at(m_pos++);
            switch (c.unicode()) {
            case u'\\':
                escapeOutsideClass();
                break;
            case u'[':
                characterClass();
                break;
            case u'.':
                // PCRE2's own dot follows its newline setting; spelling out the class makes it
                // stop at ECMAScript's four line ends.
                m_out += (m_flags & EcmaRegex::DotAll) ? QStringLiteral("[\\s\\S]")
                                                       : QStringLiteral("[^") + kLineEndSet + u']';
                break;
            case u'^':
                // "Not preceded by something other than a line end" holds both after a line end
                // and at the start of the text, so one look-behind covers the two cases.
                m_out += (m_flags & EcmaRegex::Multiline)
                    ? QStringLiteral("(?<![^") + kLineEndSet + QStringLiteral("])")
                    : QStringLiteral("\\A");
                break;
            case u'$':
                // A plain $ in PCRE2 would also match before a final line feed; \z accepts only
                // the very end, so "a$" does not match "a\n".
                m_out += (m_flags & EcmaRegex::Multiline)
                    ? QStringLiteral("(?![^") + kLineEndSet + QStringLiteral("])")
                    : QStringLiteral("\\z");
                break;
            default:
                m_out += c;
            }
        }
        return m_out;
    }

private:
    bool unicode() const { return m_flags & EcmaRegex::Unicode; }
    bool atEnd() const { return m_pos >= m_src.size(); }
    // Past the end this gives a null character, which fails the digit, hex and punctuation tests,
    // so callers need no bounds check of their own.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_src.size() ? m_src.at(m_pos + ahead) : QChar();
    }

    // After "\u": a code unit or, in Unicode mode, "{…}". A surrogate pair written as two escapes
    // becomes one code point, since PCRE2 in UTF mode has no lone surrogates.
    std::optional<char32_t> unicodeEscape()
    {
        // When the braces are malformed the position stays where it was: the caller writes a plain
        // "u" and the brace is then read as ordinary pattern text.
        if (unicode() && peek() == u'{') {
            qsizetype end = m_pos + 1;
            while (end < m_src.size() && isHex(m_src.at(end)))
                ++end;
            if (end > m_pos + 1 && end < m_src.size() && m_src.at(end) == u'}') {
                const char32_t code = m_src.mid(m_pos + 1, end - m_pos - 1).toUInt(nullptr, 16);
                m_pos = end + 1;
                return code;
            }
            return std::nullopt;
        }
        // Looks without moving the position, so a second escape that turns out not to be a low
        // surrogate is left for the main loop.
        auto fourHex = [this](qsizetype at) -> std::optional<char32_t> {
            if (at + 4 > m_src.size())
                return std::nullopt;
            for (qsizetype i = at; i < at + 4; ++i)
                if (!isHex(m_src.at(i)))
                    return std::nullopt;
            return m_src.mid(at, 4).toUInt(nullptr, 16);
        };
        const auto first = fourHex(m_pos);
        if (!first)
            return std::nullopt;
        m_pos += 4;
        if (QChar::isHighSurrogate(*first) && peek() == u'\\' && peek(1) == u'u') {
            if (const auto second = fourHex(m_pos + 2); second && QChar::isLowSurrogate(*second)) {
                m_pos += 6;
                return QChar::surrogateToUcs4(char16_t(*first), char16_t(*second));
            }
        }
        return first;
    }

    // Escapes that mean the same inside and outside a class; returns false when not one of them.
    bool commonEscape(QChar e, QString &out)
    {
        switch (e.unicode()) {
        // In PCRE2 \v stands for a whole set of vertical spaces; in ECMAScript it is the single
        // character U+000B.
        case u'v':
            out += QStringLiteral("\\x{0B}");
            return true;
        case u'f':
        case u'n':
        case u'r':
        case u't':
            out += u'\\';
            out += e;
            return true;
        case u'u':
            if (const auto code = unicodeEscape())
                out += codePointEscape(*code);
            else
                out += u'u';
            return true;
        case u'x':
            if (isHex(peek()) && isHex(peek(1))) {
                out += codePointEscape(m_src.mid(m_pos, 2).toUInt(nullptr, 16));
                m_pos += 2;
            } else {
                out += u'x';
            }
            return true;
        case u'c':
            if (isAsciiLetter(peek())) {
                // The remainder by 32 gives the control code for either case: "J" is 74 and "j" is
                // 106, and both leave 10, the line feed.
                out += codePointEscape(peek().unicode() % 32);
                ++m_pos;
            } else {
                // Without a letter after it, \c stands for a literal backslash followed by "c".
                out += QStringLiteral("\\\\c");
            }
            return true;
        case u'p':
        case u'P':
            // Outside Unicode mode \p is just the letter "p", and a brace after it is ordinary
            // text.
            if (!unicode()) {
                out += e;
                return true;
            }
            out += u'\\';
            out += e;
            if (peek() == u'{') {
                // The property name is copied unread up to the closing brace, so it must be one
                // that PCRE2 knows.
                const qsizetype end = m_src.indexOf(u'}', m_pos);
                const qsizetype stop = end < 0 ? m_src.size() : end + 1;
                out += m_src.mid(m_pos, stop - m_pos);
                m_pos = stop;
            }
            return true;
        default:
            return false;
        }
    }

    void escapeOutsideClass()
    {
        if (atEnd()) {
            m_out += u'\\'; // a dangling backslash; PCRE2 reports it
            return;
        }
        const QChar e = m_src.at(m_pos++);
        switch (e.unicode()) {
        case u'd':
            m_out += u'[' + kDigitSet + u']';
            return;
        case u'D':
            m_out += QStringLiteral("[^") + kDigitSet + u']';
            return;
        case u'w':
            m_out += kWord;
            return;
        case u'W':
            m_out += kNotWord;
            return;
        case u's':
            m_out += u'[' + kSpaceSet + u']';
            return;
        case u'S':
            m_out += QStringLiteral("[^") + kSpaceSet + u']';
            return;
        case u'b':
            m_out += kBoundary;
            return;
        case u'B':
            m_out += kNotBoundary;
            return;
        case u'0':
            // A zero followed by another digit goes on to the digit branch below and reaches PCRE2
            // as written, where a leading zero starts an octal code.
            if (!peek().isDigit()) {
                m_out += QStringLiteral("\\x{0}");
                return;
            }
            break;
        case u'k':
            // Only the escape is written here; the "<name>" after it passes through the main loop
            // as ordinary characters.
            m_out += QStringLiteral("\\k");
            return;
        default:
            break;
        }
        if (commonEscape(e, m_out))
            return;
        // All digits are taken together, so \12 stays one reference and is not cut into \1 and a
        // "2".
        if (e.isDigit()) { // back-reference
            m_out += u'\\';
            m_out += e;
            while (!atEnd() && peek().isDigit())
                m_out += m_src.at(m_pos++);
            return;
        }
        // Any other letter escape is the letter itself; punctuation stays escaped.
        if (isAsciiLetter(e))
            m_out += e;
        else {
            m_out += u'\\';
            m_out += e;
        }
    }

    // Entered behind the opening bracket. The body is collected apart from the output because a
    // negated set such as \W, met anywhere in the class, changes the form of the whole result.
    void characterClass()
    {
        const bool negated = peek() == u'^';
        if (negated)
            ++m_pos;
        QString body;
        QStringList negatedSets; // bodies of \S, \W, \D met in the class
        while (!atEnd() && peek() != u']') {
            const QChar c = m_src.at(m_pos++);
            if (c == u'[') {
                body += QStringLiteral("\\["); // PCRE2 would read "[:" as a POSIX class
                continue;
            }
            if (c != u'\\' || atEnd()) {
                body += c;
                continue;
            }
            const QChar e = m_src.at(m_pos++);
            switch (e.unicode()) {
            case u'd':
                body += kDigitSet;
                break;
            case u'w':
                body += kWordSet;
                break;
            case u's':
                body += kSpaceSet;
                break;
            case u'D':
                negatedSets << kDigitSet;
                break;
            case u'W':
                negatedSets << kWordSet;
                break;
            case u'S':
                negatedSets << kSpaceSet;
                break;
            // Inside a class \b is the backspace character, not a word boundary.
            case u'b':
                body += QStringLiteral("\\x{08}");
                break;
            case u'0':
                body += QStringLiteral("\\x{0}");
                break;
            default:
                if (commonEscape(e, body))
                    break;
                if (isAsciiLetter(e))
                    body += e;
                else {
                    body += u'\\';
                    body += e;
                }
            }
        }
        if (!atEnd())
            ++m_pos; // the closing ']'

        if (negatedSets.isEmpty()) {
            // ECMAScript allows an empty class, while PCRE2 would take the "]" as its first
            // member. "[]" becomes (?!), which matches nowhere, and "[^]" becomes a class that
            // takes any character.
            if (body.isEmpty())
                m_out += negated ? QStringLiteral("[\\s\\S]") : QStringLiteral("(?!)");
            else
                m_out += (negated ? QStringLiteral("[^") : QStringLiteral("[")) + body + u']';
            return;
        }
        // A class holding a negated escape: the union (or, negated, the intersection of
        // complements) spelt out with alternatives and look-ahead; each piece is one character,
        // so the result still has a fixed length inside look-behind.
        m_out += QStringLiteral("(?:");
        // [\W_] becomes (?:[_]|[^A-Za-z0-9_]). The negated [^\S\n] becomes (?:(?![\n])[…]) with
        // the space set in the last brackets: any white space but a line feed.
        if (!negated) {
            QStringList parts;
            if (!body.isEmpty())
                parts << u'[' + body + u']';
            for (const QString &set : negatedSets)
                parts << QStringLiteral("[^") + set + u']';
            m_out += parts.join(u'|');
        } else {
            if (!body.isEmpty())
                m_out += QStringLiteral("(?![") + body + QStringLiteral("])");
            // The last set consumes the character; the ones before it only look ahead at the same
            // character, so a match must lie in all of them.
            for (qsizetype i = 0; i + 1 < negatedSets.size(); ++i)
                m_out += QStringLiteral("(?=[") + negatedSets.at(i) + QStringLiteral("])");
            m_out += u'[' + negatedSets.last() + u']';
        }
        m_out += u')';
    }

    // A reference, not a copy: the source must outlive the translator.
    const QString &m_src;
    EcmaRegex::Flags m_flags;
    qsizetype m_pos = 0;
    QString m_out;
};

// The flags are kept as the caller passed them, before a leading "(?i)" is taken into account.
// "(?i)x" without flags and "x" with IgnoreCase are therefore two entries.
struct CacheKey
{
    QString source;
    int flags;
    bool operator==(const CacheKey &) const = default;
};

// Must cover no more than the equality compares, or equal keys would hash apart and be missed.
size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.source, key.flags);
}

// Fixed patterns only; the bound is a safety net against a caller that feeds it outside text.
constexpr qsizetype kSharedCacheLimit = 1024;

} // namespace

EcmaRegex::EcmaRegex(const QString &source, Flags flags)
    : m_source(source)
    , m_flags(flags)
{
    QString body = source;
    // Recognised only at the very start, where it becomes the IgnoreCase flag and is cut from what
    // the translator sees. The stored source keeps it.
    if (body.startsWith(QLatin1String("(?i)"))) {
        body.remove(0, 4);
        m_flags |= IgnoreCase;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (m_flags & IgnoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_regex = QRegularExpression(Translator(body, m_flags).run(), options);
    // Compiles now rather than at the first match, so the cost falls once on construction.
    m_regex.optimize();
    m_valid = m_regex.isValid();
}

EcmaRegex EcmaRegex::cached(const QString &source, Flags flags)
{
    static QMutex mutex;
    static QHash<CacheKey, EcmaRegex> cache;
    const CacheKey key { source, int(flags) };
    // Held while compiling, so threads that ask for the same new pattern compile it once. The
    // result is copied out before the lock is released, which keeps it usable after a later clear.
    QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // The whole cache goes at once when a new pattern meets 1024 entries; patterns still in use
    // are compiled again on their next request.
    if (cache.size() >= kSharedCacheLimit)
        cache.clear();
    return *cache.insert(key, EcmaRegex(source, flags));
}

namespace {

bool hasLoneSurrogate(QStringView text)
{
    const char16_t *const units = text.utf16();
    const qsizetype n = text.size();
    // Most texts hold no surrogate at all; a branch-free pass the compiler can vectorise says so.
    bool anySurrogate = false;
    // The top five bits are 11011 for exactly the units D800 to DFFF, so one mask finds high and
    // low surrogates alike.
    for (qsizetype i = 0; i < n; ++i)
        anySurrogate |= (units[i] & 0xF800) == 0xD800;
    if (!anySurrogate)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if ((units[i] & 0xF800) != 0xD800)
            continue; // not a surrogate: the common case, kept cheap
        // A high surrogate followed by a low one is a pair and is stepped over as a whole; a low
        // one met on its own, or a high one without its partner, is lone.
        if (units[i] < 0xDC00 && i + 1 < n && (units[i + 1] & 0xFC00) == 0xDC00)
            ++i;
        else
            return true;
    }
    return false;
}

// PCRE2 refuses a subject with a lone surrogate (pasted text can hold one) and Qt then reports
// no match at all. ECMAScript matches such text; replacing each lone surrogate by U+FFFD keeps
// every offset and lets the match run.
QString withoutLoneSurrogates(const QString &text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = QChar::ReplacementCharacter;
    }
    return clean;
}

} // namespace

// Establishes what the unchecked match relies on: from here on the stored text is well-formed
// UTF-16, with the same length as the original.
EcmaSubject::EcmaSubject(const QString &text)
    : m_text(hasLoneSurrogate(text) ? withoutLoneSurrogates(text) : text)
{
}

QRegularExpressionMatch EcmaRegex::match(const QString &text, qsizetype from) const
{
    if (!m_valid)
        return {}; // never matches, without Qt's warning on every call
    // The text is tried as it is, and scanned for lone surrogates only after a failure, so a hit
    // costs nothing extra. On the second try captured text can hold U+FFFD, but offsets still fit
    // the original.
    QRegularExpressionMatch m = m_regex.match(text, from);
    if (!m.hasMatch() && hasLoneSurrogate(text))
        m = m_regex.match(withoutLoneSurrogates(text), from);
    return m;
}

QRegularExpressionMatch EcmaRegex::match(const EcmaSubject &subject, qsizetype from) const
{
    const QString &text = subject.text();
    // A start equal to the length is allowed, since a pattern may match the empty string at the
    // end.
    if (!m_valid || from < 0 || from > text.size())
        return {};
    // Unchecked matching must not start inside a surrogate pair.
    if (from > 0 && from < text.size() && text.at(from).isLowSurrogate()
        && text.at(from - 1).isHighSurrogate())
        ++from;
    return m_regex.match(text, from, QRegularExpression::NormalMatch,
        QRegularExpression::DontCheckSubjectStringMatchOption);
}

bool EcmaRegex::test(const QString &text, qsizetype from) const
{
    return match(text, from).hasMatch();
}

bool EcmaRegex::test(const EcmaSubject &subject, qsizetype from) const
{
    return match(subject, from).hasMatch();
}

QList<QRegularExpressionMatch> EcmaRegex::matches(const QString &text) const
{
    QList<QRegularExpressionMatch> found;
    if (!m_valid)
        return found;
    // Checked once here rather than by PCRE2 on every call: a long text with many matches would
    // otherwise cost quadratic time.
    const EcmaSubject prepared(text);
    const QString &subject = prepared.text();
    qsizetype from = 0;
    // The end position itself is searched too: "x*" on "ab" gives three empty matches, at 0, 1 and
    // 2.
    while (from <= subject.size()) {
        QRegularExpressionMatch m = match(prepared, from);
        if (!m.hasMatch())
            break;
        const qsizetype end = m.capturedEnd(0);
        // After an empty match the search moves on by one character. ECMAScript outside Unicode
        // mode would step into a surrogate pair, which PCRE2 cannot start from; both halves are
        // skipped.
        from = end;
        if (end == m.capturedStart(0)) {
            from = end + 1;
            if (end + 1 < subject.size() && subject.at(end).isHighSurrogate()
                && subject.at(end + 1).isLowSurrogate())
                ++from;
        }
        found.append(std::move(m));
    }
    return found;
}

qsizetype EcmaRegex::count(const QString &text) const
{
    return matches(text).size();
}

// Finds all matches first, then calls the replacer once for each, from left to right. The
// stretches between matches are copied from the caller's text and not from the prepared subject,
// so lone surrogates outside a match survive.
QString EcmaRegex::replace(const QString &text,
    const std::function<QString(const QRegularExpressionMatch &)> &replacer) const
{
    QString out;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch &m : matches(text)) {
        out += QStringView(text).mid(copied, m.capturedStart(0) - copied);
        out += replacer(m);
        copied = m.capturedEnd(0);
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString EcmaRegex::replace(const QString &text, const QString &replacement) const
{
    // Without a dollar sign there is nothing to expand, and the text is inserted unchanged for
    // each match.
    if (!replacement.contains(u'$'))
        return replace(text, [&](const QRegularExpressionMatch &) { return replacement; });
    const int groups = m_regex.captureCount();
    const QStringList names = m_regex.namedCaptureGroups();
    // "$<" is special only if the pattern names at least one group; otherwise it stays literal.
    const bool hasNamedGroups = std::any_of(
        names.cbegin(), names.cend(), [](const QString &name) { return !name.isEmpty(); });
    return replace(text, [&](const QRegularExpressionMatch &m) {
        QString out;
        const qsizetype n = replacement.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = replacement.at(i);
            // A dollar sign at the very end has nothing to introduce and is literal.
            if (c != u'$' || i + 1 >= n) {
                out += c;
                continue;
            }
            const QChar next = replacement.at(i + 1);
            if (next == u'$') {
                out += u'$';
                ++i;
            } else if (next == u'&') {
                out += m.captured(0);
                ++i;
            } else if (next == u'`') {
                // Taken from the original text, so earlier replacements do not show up here.
                out += QStringView(text).left(m.capturedStart(0));
                ++i;
            } else if (next == u'\'') {
                out += QStringView(text).mid(m.capturedEnd(0));
                ++i;
            } else if (next.isDigit() && next.unicode() < 128) {
                int number = next.unicode() - u'0';
                qsizetype used = 1;
                if (i + 2 < n && replacement.at(i + 2).unicode() >= u'0'
                    && replacement.at(i + 2).unicode() <= u'9') {
                    const int two = number * 10 + (replacement.at(i + 2).unicode() - u'0');
                    // Two digits are used only if such a group exists. With 12 groups "$12" is
                    // group 12; with 3 it is group 1 followed by a "2". "$01" is group 1.
                    if (two >= 1 && two <= groups) {
                        number = two;
                        used = 2;
                    }
                }
                if (number >= 1 && number <= groups) {
                    out += m.captured(number);
                    i += used;
                } else {
                    // For "$0" or a group that does not exist only the dollar sign is written; the
                    // digits follow as ordinary characters in the next rounds.
                    out += c;
                }
            } else if (next == u'<' && hasNamedGroups) {
                const qsizetype close = replacement.indexOf(u'>', i + 2);
                // Without a closing ">" the dollar sign is literal and the rest is copied as text.
                if (close < 0) {
                    out += c;
                    continue;
                }
                out += m.captured(replacement.mid(i + 2, close - i - 2));
                i = close;
            } else {
                out += c;
            }
        }
        return out;
    });
}

// "a.b" becomes "a\.b", which the translator keeps escaped. The hyphen is left bare, so the result
// belongs outside a character class, where a hyphen could form a range.
QString EcmaRegex::escape(const QString &text)
{
    static const QString syntax = QStringLiteral("\\^$.*+?()[]{}|/");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (syntax.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

// The same set as the one behind \s above. The two must change together, or word counting and the
// patterns would disagree on what white space is.
bool isEcmaSpace(char16_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace velkarion::pipeline
