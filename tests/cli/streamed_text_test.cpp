#include "streamed_text.h"

#include "pipeline/output_cleanup.h"
#include "pipeline/target_conversion.h"

#include <gtest/gtest.h>

using velkarion::cli::StreamedText;
using namespace velkarion::pipeline;

namespace {

struct Shape
{
    RenderFormat format;
    OutputTarget target;
};

const Shape kShapes[] = {
    {kMarkdownFormat, OutputTarget::Plain},
    {kTextFormat, OutputTarget::Plain},
    {kMarkdownFormat, OutputTarget::Slack},
};

// What one piece holding the whole answer prints.
QString oneShot(const QString &raw, const Shape &shape)
{
    return convertForTarget(cleanForDisplay(raw), shape.format, shape.target);
}

// Feeds the answer cut at `cuts` (ascending positions) and returns what was given out.
QString streamed(const QString &raw, const QList<qsizetype> &cuts, const Shape &shape)
{
    StreamedText stream(shape.format, shape.target);
    QString out;
    for (const qsizetype cut : cuts)
        out += stream.advance(raw.left(cut));
    out += stream.advance(raw);
    return out;
}

QList<qsizetype> everyUnit(const QString &raw)
{
    QList<qsizetype> cuts;
    for (qsizetype i = 1; i < raw.size(); ++i)
        cuts << i;
    return cuts;
}

const struct
{
    const char *name;
    QString raw;
    QString settled; // given out with every unit as its own piece, markdown for a plain target
} kAnswers[] = {
    {"plain lines", QStringLiteral("First line.\nSecond line.\nThird"),
        QStringLiteral("First line.\nSecond line.\n")},
    {"reasoning first", QStringLiteral("<think>plan\nmore\n</think>\n\nAnswer one\nAnswer two"),
        QStringLiteral("Answer one\n")},
    {"reasoning after blank", QStringLiteral("\n<think>x\n</think>\nmore\nend"),
        QStringLiteral("more\n")},
    {"code fence", QStringLiteral("```python\ncode = 1\nprint(code)\n```"),
        QStringLiteral("code = 1\n")},
    {"fence then quote", QStringLiteral("```\n\"a\nb\"\n```"), QString()},
    {"wrapping quotes", QStringLiteral("\"Quoted line\nsecond\""), QString()},
    {"curly quotes", QString::fromUtf8("\u201CCurly\nquoted\u201D"), QString()},
    {"quote inside", QStringLiteral("\"He said \"hi\"\nnext line\nlast\""),
        QStringLiteral("\"He said \"hi\"\nnext line\n")},
    {"apostrophe", QStringLiteral("'Single' quotes\nit's fine\nend"),
        QStringLiteral("'Single' quotes\nit's fine\n")},
    {"multi-unit characters",
        QString::fromUtf8("Korean \uD55C\uAD6D\uC5B4 \U0001F600 line\n\uB450 \uBC88\uC9F8 \U0001F600\n\uB05D"),
        QString::fromUtf8("Korean \uD55C\uAD6D\uC5B4 \U0001F600 line\n\uB450 \uBC88\uC9F8 \U0001F600\n")},
    {"trailing space", QStringLiteral("  Lead\nTrailing\n\n\n   "), QStringLiteral("Lead\n")},
    {"crlf", QStringLiteral("\r\nWindows line\r\nsecond\r\nthird"),
        QStringLiteral("Windows line\r\nsecond\r\n")},
    {"markdown across lines",
        QStringLiteral("# Title\n**bold** and [link\ntext](http://x)\n- item\n-\nnext\n##\nHead\nend"),
        QStringLiteral("# Title\n**bold** and [link\ntext](http://x)\n- item\n-\nnext\n##\nHead\n")},
    {"code span across lines", QStringLiteral("Intro\n`code\nspan` after ``\nx`y\nz` end\nlast"),
        QStringLiteral("Intro\n`code\nspan` after ``\nx`y\nz` end\n")},
    {"single long line", QStringLiteral("one line that never breaks ").repeated(20), QString()},
};

} // namespace

TEST(StreamedText, GivesOutOnlyWhatTheWholeAnswerBeginsWith)
{
    for (const auto &answer : kAnswers) {
        SCOPED_TRACE(answer.name);
        for (const Shape &shape : kShapes) {
            SCOPED_TRACE(shape.format.toStdString() + " " + std::to_string(int(shape.target)));
            const QString whole = oneShot(answer.raw, shape);
            const QString byUnit = streamed(answer.raw, everyUnit(answer.raw), shape);
            EXPECT_TRUE(whole.startsWith(byUnit)) << byUnit.toStdString();
            if (shape.format == kMarkdownFormat && shape.target == OutputTarget::Plain) {
                EXPECT_EQ(byUnit, answer.settled);
            }
            for (qsizetype cut = 1; cut < answer.raw.size(); ++cut) {
                const QString twoPieces = streamed(answer.raw, {cut}, shape);
                ASSERT_TRUE(whole.startsWith(twoPieces)) << cut << ": " << twoPieces.toStdString();
            }
        }
    }
}

TEST(StreamedText, ConversionGetsWholeConstructs)
{
    // Converting what was given out piece by piece equals converting the whole.
    const QString raw = QStringLiteral("# Title\nSee [the\ndocs](http://x) and `a\nb`\n-\nitem\nend");
    const Shape text {kTextFormat, OutputTarget::Plain};
    EXPECT_EQ(streamed(raw, everyUnit(raw), text),
        QStringLiteral("Title\nSee the\ndocs (http://x) and a\nb\n-\nitem\n"));
}

TEST(StreamedText, StopsWhenEarlierLinesTurnOutToBeReasoning)
{
    // Everything before a reasoning tag goes; lines already given out cannot be taken back, so
    // the stream stops and the final text follows whole.
    for (const QString &tag : {QStringLiteral("</think>"), QStringLiteral("<think>")}) {
        const QString raw = QStringLiteral("Line one\nLine two\nmid ") + tag
            + QStringLiteral(" rest\nmore");
        StreamedText stream;
        EXPECT_EQ(stream.advance(raw.left(18)), QStringLiteral("Line one\n"));
        EXPECT_EQ(stream.advance(raw), QString());
        EXPECT_EQ(stream.advance(raw + QStringLiteral("\nand more\nstill")), QString());
    }
}
