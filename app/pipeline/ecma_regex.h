#pragma once

#include <QFlags>
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>

#include <functional>
#include <optional>

namespace velkarion::pipeline {

// A regular expression written in ECMAScript syntax with ECMAScript meaning, run by
// QRegularExpression (PCRE2, UTF-16). The pattern is rewritten before PCRE2 sees it:
//   - `\s`/`\S` are the ECMAScript white-space set (NBSP, U+3000, U+FEFF, U+2028 … included);
//   - `\w`, `\b`, `\d` are ASCII-only, also in Unicode mode;
//   - `.` stops at LF, CR, U+2028 and U+2029; `^`/`$` see those same line ends in multi-line mode
//     and only the text's ends otherwise (PCRE2's `$` would also match before a final LF);
//   - `\uXXXX`, `\u{…}`, `\v`, `[]`, `[^]` and negated escapes inside a class mean what they mean
//   in
//     ECMAScript; `\p{…}` is a property escape in Unicode mode and a plain `p` otherwise.
// A leading "(?i)" is not part of the pattern: it is removed and turns on IgnoreCase.
// Known differences, none of which the pipeline's patterns meet: look-behind must have a fixed
// length (a PCRE2 limit; such a pattern is invalid and never matches), and outside Unicode mode
// a surrogate pair is still one character to `.` and to classes.
// Offsets and lengths are UTF-16 code units. Values are cheap to copy and safe to share across
// threads once built.
// A text prepared once for many searches. PCRE2 validates a subject's UTF-16 on every call and
// refuses one with a lone surrogate (which pasted text can hold); a prepared subject has each
// lone surrogate replaced by U+FFFD, which keeps every offset, and is searched unchecked.
class EcmaSubject final
{
public:
    explicit EcmaSubject(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

class EcmaRegex final
{
public:
    enum Flag {
        NoFlags = 0x0,
        IgnoreCase = 0x1, // i
        Multiline = 0x2, // m
        DotAll = 0x4, // s
        Unicode = 0x8, // u
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    EcmaRegex() = default;
    explicit EcmaRegex(const QString &source, Flags flags = NoFlags);

    // The compiled pattern for (source, flags), compiled once and kept for the life of the process.
    // Meant for the fixed patterns of the code; a pattern built from outside text should be a
    // plain EcmaRegex (or a cache of its own) so the shared cache cannot grow without bound.
    static EcmaRegex cached(const QString &source, Flags flags = NoFlags);

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_regex.errorString(); }
    const QString &source() const { return m_source; }
    Flags flags() const { return m_flags; }
    // What PCRE2 runs; for diagnostics.
    QString pcrePattern() const { return m_regex.pattern(); }

    // The first match at or after `from`, which must not fall inside a surrogate pair.
    QRegularExpressionMatch match(const QString &text, qsizetype from = 0) const;
    QRegularExpressionMatch match(const EcmaSubject &subject, qsizetype from = 0) const;
    bool test(const QString &text, qsizetype from = 0) const;
    bool test(const EcmaSubject &subject, qsizetype from = 0) const;
    // Every match from the left, as a global ECMAScript search finds them.
    QList<QRegularExpressionMatch> matches(const QString &text) const;
    qsizetype count(const QString &text) const;

    // Replaces every match. The replacement is a template as in String.prototype.replace:
    // $$, $&, $`, $', $1…$99 and $<name>; an unknown or missing group gives "" (or the text as is
    // when the group number does not exist).
    QString replace(const QString &text, const QString &replacement) const;
    QString replace(const QString &text,
        const std::function<QString(const QRegularExpressionMatch &)> &replacer) const;

    // The text with every ECMAScript syntax character escaped, to be matched literally.
    static QString escape(const QString &text);

private:
    QString m_source;
    Flags m_flags = NoFlags;
    QRegularExpression m_regex;
    bool m_valid = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EcmaRegex::Flags)

// ECMAScript's white space and line terminators (what `\s` matches).
bool isEcmaSpace(char16_t c);
// ASCII letter, digit or '_' (what `\w` matches).
inline bool isAsciiWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || c == u'_';
}

} // namespace velkarion::pipeline
