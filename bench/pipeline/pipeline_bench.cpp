// Text functions of the pipeline on inputs of 16 000 UTF-16 code units, the largest text the
// layout step accepts. Each should take well under 2 ms.
//   cmake -B build -DVELKARION_BUILD_BENCH=ON && cmake --build build --target pipeline_bench
//   build/bench/pipeline/pipeline_bench --benchmark_repetitions=5

#include "pipeline/author_input.h"
#include "pipeline/classification.h"
#include "pipeline/output_cleanup.h"

#include <benchmark/benchmark.h>

using namespace velkarion::pipeline;

namespace {

constexpr qsizetype kLength = 16000;

// Repeats `pieces` in turn until the text has exactly kLength code units.
QString filled(const QStringList &pieces)
{
    QString text;
    for (qsizetype i = 0; text.size() < kLength; ++i)
        text += pieces.at(i % pieces.size());
    text.truncate(kLength);
    return text;
}

const QStringList kSentences {
    "Please check the fooBar module before the 3.2 release. ",
    "The build_id was wrong in two places, see `make test`. ",
    "Dr. Kim said it works e.g. on staging! ",
    "회의는 내일 오전 10시에 시작합니다. ",
    "We ship the fix on Friday; QA signs off first? ",
};

// An input of lines and paragraphs, and the output a model gives when it joins them.
struct LayoutPair
{
    QString input;
    QString output;
};

LayoutPair sentenceAlignedPair()
{
    const QStringList sentences {
        "Please check the fooBar module before the 3.2 release.",
        "The build_id was wrong in two places, see `make test`.",
        "It works on staging!",
        "회의는 내일 오전 10시에 시작합니다.",
        "We ship the fix on Friday; QA signs off first?",
    };
    // Every third sentence ends its line, every seventh its paragraph.
    QString input;
    for (int i = 0;; ++i) {
        const QString next = sentences.at(i % sentences.size());
        const QString gap = i % 7 == 6 ? "\n\n" : i % 3 == 2 ? "\n" : " ";
        if (input.size() + next.size() + gap.size() > kLength - 60)
            break;
        input += next + gap;
    }
    input += "The end.";
    QString output = input;
    output.replace(u'\n', u' ');
    return { input, output };
}

// Lines whose first two words occur once each and that do not end with sentence punctuation.
LayoutPair anchoredPair()
{
    auto code = [](int n) {
        QString letters;
        for (int k = 0; k < 3; ++k, n /= 26)
            letters.prepend(QChar(u'a' + n % 26));
        return letters;
    };
    QString input;
    for (int i = 0;; ++i) {
        const QString line = "q" + code(i) + " z" + code(i) + " noted for the team;\n";
        if (input.size() + line.size() > kLength)
            break;
        input += line;
    }
    input = input.trimmed();
    QString output = input;
    output.replace(u'\n', u' ');
    return { input, output };
}

LayoutPair sameLineCountPair()
{
    QString input;
    while (input.size() < kLength - 80)
        input += "Status of fooBar line " + QString::number(input.size()) + " is fine\n\n";
    input = input.trimmed();
    QString output = input;
    output.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return { input, output };
}

void runRestore(benchmark::State &state, const LayoutPair &pair, bool expectChange)
{
    if (pair.input.size() > kMaxLayoutLength || pair.output.size() > kMaxLayoutLength) {
        state.SkipWithError("input too long");
        return;
    }
    if ((restoreLayout(pair.input, pair.output) != pair.output) != expectChange) {
        state.SkipWithError("the layout path under test was not taken");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(restoreLayout(pair.input, pair.output));
    state.counters["code_units"] = double(pair.input.size());
}

void BM_RestoreLayoutSentenceAligned(benchmark::State &state)
{
    static const LayoutPair pair = sentenceAlignedPair();
    runRestore(state, pair, true);
}
BENCHMARK(BM_RestoreLayoutSentenceAligned)->Unit(benchmark::kMicrosecond);

void BM_RestoreLayoutSameLineCount(benchmark::State &state)
{
    static const LayoutPair pair = sameLineCountPair();
    runRestore(state, pair, true);
}
BENCHMARK(BM_RestoreLayoutSameLineCount)->Unit(benchmark::kMicrosecond);

void BM_RestoreLayoutAnchored(benchmark::State &state)
{
    static const LayoutPair pair = anchoredPair();
    runRestore(state, pair, true);
}
BENCHMARK(BM_RestoreLayoutAnchored)->Unit(benchmark::kMicrosecond);

void BM_CleanForDisplay(benchmark::State &state)
{
    const QString body = filled(kSentences);
    const QString raw
        = "<think>" + body.left(4000) + "</think>\n\n\"" + body.left(kLength - 4020) + "\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanForDisplay(raw));
    state.counters["code_units"] = double(raw.size());
}
BENCHMARK(BM_CleanForDisplay)->Unit(benchmark::kMicrosecond);

void BM_CleanForDisplayManyThinkBlocks(benchmark::State &state)
{
    const QString raw = filled({ "<think>x</think> word, ", "<think>y" });
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanForDisplay(raw));
    state.counters["code_units"] = double(raw.size());
}
BENCHMARK(BM_CleanForDisplayManyThinkBlocks)->Unit(benchmark::kMicrosecond);

// Two texts in turn, so the one-entry memo never answers.
void runSplit(benchmark::State &state, const QString &first, const QString &second)
{
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(splitInstructionHead(flip ? first : second));
        flip = !flip;
    }
    state.counters["code_units"] = double(first.size());
}

void BM_SplitInstructionHeadFound(benchmark::State &state)
{
    runSplit(state, "Please fix this: " + filled(kSentences).left(kLength - 17),
        "Can you rewrite it, " + filled(kSentences).left(kLength - 20));
}
BENCHMARK(BM_SplitInstructionHeadFound)->Unit(benchmark::kMicrosecond);

void BM_SplitInstructionHeadNone(benchmark::State &state)
{
    // Request form without a referring word: every separator up to the length limit is tried.
    runSplit(state, filled({ "Fix the typo, ", "and more, ", "x. " }),
        filled({ "Translate a, ", "b, ", "c! " }));
}
BENCHMARK(BM_SplitInstructionHeadNone)->Unit(benchmark::kMicrosecond);

void BM_SplitInstructionHeadKorean(benchmark::State &state)
{
    runSplit(state, filled({ "이 문장 좀 봐 주세요, ", "그리고, " }),
        filled({ "회의가 연기되었습니다. ", "내일 봐요, " }));
}
BENCHMARK(BM_SplitInstructionHeadKorean)->Unit(benchmark::kMicrosecond);

void BM_FindMissingTerms(benchmark::State &state)
{
    const QString output = filled(kSentences);
    AuthorInput input;
    for (int i = 0; i < 20; ++i)
        input.protectedTerms << QStringLiteral("Term%1").arg(
            i); // absent: the whole text is searched
    input.protectedTerms << "fooBar"
                         << "QA"
                         << "build_id"
                         << "(beta)"
                         << "회의";
    for (auto _ : state)
        benchmark::DoNotOptimize(findMissingTerms(input, output));
    state.counters["code_units"] = double(output.size());
    state.counters["terms"] = double(input.protectedTerms.size());
}
BENCHMARK(BM_FindMissingTerms)->Unit(benchmark::kMicrosecond);

// The pieces restoreLayout is made of, to see where its time goes.
void BM_IsCodeLike(benchmark::State &state)
{
    static const LayoutPair pair = sameLineCountPair();
    for (auto _ : state)
        benchmark::DoNotOptimize(isCodeLike(pair.input));
}
BENCHMARK(BM_IsCodeLike)->Unit(benchmark::kMicrosecond);

void BM_SentenceBoundaries(benchmark::State &state)
{
    const QString text = filled(kSentences);
    for (auto _ : state)
        benchmark::DoNotOptimize(sentenceBoundaries(text));
}
BENCHMARK(BM_SentenceBoundaries)->Unit(benchmark::kMicrosecond);

void BM_SameProtectedTokens(benchmark::State &state)
{
    const QString text = filled(kSentences);
    for (auto _ : state)
        benchmark::DoNotOptimize(sameProtectedTokens(text, text));
}
BENCHMARK(BM_SameProtectedTokens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
