#include "streamed_text.h"

#include "pipeline/target_conversion.h"

#include <algorithm>

namespace velkarion::cli {

namespace {

const QString kOpenTag = QStringLiteral("<think>");
const QString kCloseTag = QStringLiteral("</think>");

bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Characters that conversion may strip from a line or read as a bare heading or list marker,
// which then takes the next line with it.
bool isMarker(char16_t c)
{
    return c == u'#' || c == u'-' || c == u'*' || c == u'+' || c == u'_' || c == u'~' || c == u'`';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Neither trimmed away, nor part of a closing fence, nor the start of a reasoning tag.
bool isSolid(QChar c)
{
    return !c.isSpace() && c != u'<' && c != u'`';
}

} // namespace

StreamedText::StreamedText(pipeline::RenderFormat format, pipeline::OutputTarget target)
    : m_format(std::move(format))
    , m_target(target)
{
    const bool slack
        = target == pipeline::OutputTarget::Slack || target == pipeline::OutputTarget::Dm;
    m_converts = m_format != pipeline::kMarkdownFormat || slack;
}

QString StreamedText::advance(const QString &raw)
{
    const qsizetype n = raw.size();
    if (m_stopped || n < m_seen) {
        m_stopped = true;
        return {};
    }
    m_seen = n;
    const bool gaveOut = m_start >= 0 && m_emitted > m_start;

    if (!m_closed) {
        const qsizetype at = raw.indexOf(
            kCloseTag, std::max<qsizetype>(0, m_closeScan - (kCloseTag.size() - 1)));
        m_closeScan = n;
        if (at >= 0) {
            if (gaveOut) {
                m_stopped = true;
                return {};
            }
            // Everything before the first closing tag goes; the shown text starts anew after it.
            const StreamedText fresh(m_format, m_target);
            *this = fresh;
            m_seen = n;
            m_closed = true;
            m_closeScan = n;
            m_base = at + kCloseTag.size();
            m_openScan = m_base;
        }
    }
    if (!m_openPending) {
        const qsizetype at = raw.indexOf(
            kOpenTag, std::max<qsizetype>(m_base, m_openScan - (kOpenTag.size() - 1)));
        m_openScan = n;
        if (at >= 0) {
            // A block after the reasoning, or after lines already given out, is left to the
            // final text.
            if (m_closed || gaveOut) {
                m_stopped = true;
                return {};
            }
            m_openPending = true;
        }
    }
    if (m_openPending)
        return {};
    if (m_start < 0 && !findStart(raw))
        return {};

    scan(raw);
    qsizetype cut = -1;
    while (!m_cuts.isEmpty() && m_cuts.front() <= m_lastSolid) {
        cut = m_cuts.front();
        m_cuts.removeFirst();
    }
    if (cut < 0)
        return {};
    const QString chunk = raw.mid(m_emitted, cut - m_emitted);
    m_emitted = cut;
    return m_converts ? pipeline::convertForTarget(chunk, m_format, m_target) : chunk;
}

bool StreamedText::findStart(const QString &raw)
{
    const qsizetype n = raw.size();
    qsizetype p = m_base;
    while (p < n && raw[p].isSpace())
        ++p;
    if (p == n)
        return false;
    if (raw[p] == u'`') {
        if (QStringView(raw).mid(p, 3) == u"```") {
            qsizetype q = p + 3;
            while (q < n && isAsciiLetter(raw[q]))
                ++q;
            if (q == n)
                return false;
            if (raw[q] == u'\n')
                ++q;
            while (q < n && raw[q].isSpace())
                ++q;
            if (q == n)
                return false;
            p = q;
        } else if (n - p < 3 && QStringView(raw).mid(p).count(u'`') == n - p) {
            return false; // may still become a fence
        }
    }
    // Wrapping quotes go unless the same quote also occurs inside; wait until it does.
    const QChar first = raw[p];
    if (first == u'"' || first == QChar(0x201C) || first == u'\'') {
        qsizetype inner = raw.indexOf(first, std::max(p + 1, m_quoteScan));
        if (inner < 0) {
            m_quoteScan = n;
            return false;
        }
        m_quoteScan = inner;
        while (++inner < n && !isSolid(raw[inner])) {
        }
        if (inner == n)
            return false;
    }
    m_start = p;
    m_scan = p;
    m_emitted = p;
    return true;
}

void StreamedText::scan(const QString &raw)
{
    const qsizetype n = raw.size();
    for (; m_scan < n; ++m_scan) {
        const QChar c = raw[m_scan];
        const char16_t u = c.unicode();
        if (u == u'`') {
            if (m_tickOpen) {
                m_tickOpen = false;
            } else {
                if (m_scan + 1 == n)
                    return; // whether a span opens depends on the next character
                m_tickOpen = raw[m_scan + 1] != u'`';
            }
        } else if (u == u'[') {
            m_lastOpenBracket = m_scan;
        } else if (u == u']') {
            m_lastCloseBracket = m_scan;
        } else if (u == u'(') {
            if (m_scan > 0 && raw[m_scan - 1] == u']')
                m_lastLinkMiddle = m_scan;
        } else if (u == u')') {
            m_lastCloseParen = m_scan;
        }
        if (isSolid(c))
            m_lastSolid = m_scan;

        if (isLineTerminator(u)) {
            if (!m_lineBlank)
                m_lastLineBare = m_lineBare;
            m_lineBlank = true;
            m_lineBare = true;
            const bool joinable = m_tickOpen || m_lastOpenBracket > m_lastCloseBracket
                || m_lastLinkMiddle > m_lastCloseParen || m_lastLineBare;
            if (u == u'\n' && !(m_converts && joinable))
                m_cuts.append(m_scan + 1);
        } else if (!c.isSpace()) {
            m_lineBlank = false;
            m_lineBare = m_lineBare && isMarker(u);
        }
    }
}

} // namespace velkarion::cli
