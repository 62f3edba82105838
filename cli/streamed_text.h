#pragma once

#include "pipeline/output_target.h"

#include <QList>
#include <QString>

namespace velkarion::cli {

// Picks out, as a streaming answer grows, the whole lines that the cleaned and converted final
// answer is sure to begin with, looking at each arrived character a bounded number of times.
// Cleanup can rewrite the start (reasoning blocks, a code fence, wrapping quotes) and conversion
// can join lines (links, inline code, bare heading or list markers), so a line is given out only
// once nothing that may still arrive can change it. A `</think>` that turns up after lines were
// given out cannot be foreseen; the stream then stops giving out lines and the final text is
// printed whole.
class StreamedText
{
public:
    explicit StreamedText(pipeline::RenderFormat format = pipeline::kInitialRenderFormat,
        pipeline::OutputTarget target = pipeline::kDefaultTarget);

    // `raw` is the answer so far; each call passes the previous text with more appended. Returns
    // the newly settled text, converted for the target.
    QString advance(const QString &raw);

private:
    bool findStart(const QString &raw);
    void scan(const QString &raw);

    pipeline::RenderFormat m_format;
    pipeline::OutputTarget m_target;
    bool m_converts = false; // whether conversion can change the text at all

    bool m_stopped = false;
    qsizetype m_seen = 0;

    // Reasoning blocks.
    qsizetype m_base = 0; // just after the first `</think>`, or 0
    bool m_closed = false;
    qsizetype m_closeScan = 0;
    qsizetype m_openScan = 0;
    bool m_openPending = false; // a `<think>` after m_base and no `</think>` yet

    // Where the shown text begins in `raw`, once no later text can move it.
    qsizetype m_start = -1;
    qsizetype m_quoteScan = -1;

    // Scan of the settled body.
    qsizetype m_scan = 0;
    qsizetype m_emitted = 0;
    qsizetype m_lastSolid = -1; // last character that later cleanup never trims or removes
    QList<qsizetype> m_cuts; // safe places to cut, just after a line feed
    bool m_tickOpen = false;
    qsizetype m_lastOpenBracket = -1;
    qsizetype m_lastCloseBracket = -1;
    qsizetype m_lastLinkMiddle = -1;
    qsizetype m_lastCloseParen = -1;
    bool m_lineBlank = true;
    bool m_lineBare = true; // only marker characters on the line so far
    bool m_lastLineBare = false; // the last non-blank line held markers only
};

} // namespace velkarion::cli
