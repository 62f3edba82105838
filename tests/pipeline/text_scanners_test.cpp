#include "pipeline/ecma_regex.h"
#include "pipeline/text_scanners.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace velkarion::pipeline;

namespace {

std::string describe(const QList<TextRange> &ranges)
{
    std::string out;
    for (const TextRange &r : ranges)
        out += '[' + std::to_string(r.start) + ',' + std::to_string(r.end) + ')';
    return out;
}

// The scanners must find exactly what a global search with their pattern finds. Texts are drawn
// from pieces that exercise every branch: marks, closers, back-ticks, digits, letters of both
// cases, underscores, address prefixes and the white space ECMAScript knows.
const QStringList pieces { "a", "b", "Z", "Q", "x", "1", "9", ".", "_", "`", " ", "\n", "http",
    "https", "://", ":", "/", "!", "?", QString::fromUtf16(u"\u3002"),
    QString::fromUtf16(u"\uFF01"), "\"", "'", QString::fromUtf16(u"\u201D"), ")", "]",
    QString::fromUtf16(u"\u00A0"), QString::fromUtf16(u"\u3000"), "한", "-", "fooBar", "my_var",
    "3.5" };

QList<TextRange> byPattern(const QString &source, const QString &text)
{
    QList<TextRange> ranges;
    for (const QRegularExpressionMatch &m : EcmaRegex(source).matches(text))
        ranges.append(TextRange { m.capturedStart(0), m.capturedEnd(0) });
    return ranges;
}

struct Scanner
{
    const char *name;
    QString pattern;
    std::function<QList<TextRange>(QStringView)> scan;
};

TEST(TextScanners, AgreeWithTheirPatternsOnGeneratedTexts)
{
    const Scanner scanners[] = {
        { "protectedSpans", "`[^`]*`|https?://\\S+", scan::protectedSpans },
        { "sentencePunctuation", QString::fromUtf16(u"[.!?。！？]+[\"'”’\\)\\]]*(?=\\s+\\S)"),
            scan::sentencePunctuation },
        { "protectedTokens",
            "`[^`]+`|\\b\\d+(?:\\.\\d+)?\\b|\\b[A-Za-z]+(?:[A-Z][a-z]+){1,}\\b|"
            "\\b[A-Za-z]+_[A-Za-z_]+\\b",
            scan::protectedTokens },
        { "numbers", "\\b\\d+(?:\\.\\d+)?\\b", scan::numbers },
    };
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text += pieces.at(piece(random));
        for (const Scanner &s : scanners) {
            const QList<TextRange> scanned = s.scan(text);
            const QList<TextRange> expected = byPattern(s.pattern, text);
            ASSERT_TRUE(scanned == expected)
                << s.name << " on \"" << text.toStdString() << "\": " << describe(scanned)
                << " instead of " << describe(expected);
        }
    }
}

} // namespace
