/*
 * Recognises a text that opens with an instruction about the material after it, tells which
 * scripts a text mixes, and checks that a reworded instruction still asks for the same thing. The
 * search for the split trims the text, skips a reporting prefix, then tries separators from left
 * to right until the part before one passes the checks. The comparison reduces both instructions
 * to sets of canonical words and matches these exactly or by similarity. The last split is kept
 * per thread, and the word tables are built once on first use.
 */
#include "pipeline/classification.h"

#include "pipeline/ecma_regex.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace velkarion::pipeline {

namespace {

bool isHangulSyllable(char32_t c)
{
    return c >= 0xAC00 && c <= 0xD7A3;
}

// Wider than the syllable test: it also takes single jamo, so a text of nothing but "ㅋㅋ" is Korean
// to scriptMix while containsHangul says false.
bool isHangul(char32_t c)
{
    return isHangulSyllable(c) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

bool isAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A surrogate pair counts as one and a lone surrogate as one of its own, so an emoji outside the
// BMP weighs the same as a letter.
qsizetype codePointCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// The parts of a trimmed text split at runs of white space.
qsizetype wordCount(QStringView trimmed)
{
    // Counting starts at one because each run of white space only adds the part after it: "fix
    // this" gives 2. An empty text gives 1 as well.
    qsizetype parts = 1;
    bool inSpace = false;
    for (const QChar c : trimmed) {
        const bool space = isEcmaSpace(c.unicode());
        if (space && !inSpace)
            ++parts;
        inSpace = space;
    }
    return parts;
}

// Both limits apply to the clause before a separator and are inclusive: exactly 180 code points or
// 30 words still pass.
constexpr qsizetype kMaxOperationCodePoints = 180;
constexpr qsizetype kMaxOperationWords = 30;

// Every detector pattern runs in Unicode mode.
EcmaRegex detector(const char16_t *source)
{
    return EcmaRegex::cached(QString::fromUtf16(source), EcmaRegex::Unicode);
}

// Head, separator and body joined give the trimmed input back. "He wrote: fix this: teh cat" has a
// prefix of 10 units, so the search runs on "fix this: teh cat". The first separator is ": " at 8,
// the operation is "fix this", the head is the first 18 units, "He wrote: fix this", and the body
// is "teh cat".
std::optional<InstructionSplit> findInstructionHead(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype restStart = 0;
    const QRegularExpressionMatch prefix = detector(
        u"(?i)^(?:the (?:ticket|message|email|document|note) says|(?:he|she|they) wrote):\\s*")
                                               .match(trimmed);
    if (prefix.hasMatch())
        restStart = prefix.capturedEnd(0);
    const QString rest = trimmed.mid(restStart);

    // Both forms are anchored to the start, so they are tested once here and hold for every
    // separator tried below.
    const bool requestForm
        = detector(u"(?i)^(?:(?:please|can you|could you)\\s+)?(?:(?:rewrite|rephrase|reword|"
                   u"paraphrase|translate|fix|correct|proofread|polish|summari[sz]e|shorten|"
                   u"simplify|edit|improve)\\b|make\\s+(?:this|it|the\\s+\\w+)\\b|"
                   u"write\\s+(?:me|a|an|the)\\b)")
              .test(rest);
    const bool outputForm = detector(u"(?i)^(?:output|return|respond with|answer)\\b").test(rest);

    const EcmaRegex separators = detector(u"([:,.!?]\\s+|\\r?\\n+)");
    const EcmaRegex koreanStem = detector(u"(?:번역|요약|문법|다듬|고쳐|바꿔|교정)");
    const EcmaRegex koreanEnding = detector(u"(?:줘|주세요|주실래요|주시겠어요|주라|봐줘)[.!?]?$");
    const EcmaRegex referringWord = detector(u"(?i)\\b(this|these|here|it)\\b");
    const EcmaRegex causalEnding = detector(u"(해서|하니까)[.!?]?$");
    const EcmaRegex endsWithNumber = detector(u"\\p{N}$");

    // Matched one at a time: most texts stop long before their end.
    const EcmaSubject subject(rest);
    // A rejected separator is not final: the next round starts after it and the operation grows to
    // include it. A separator is at least one character long, so the loop advances.
    for (QRegularExpressionMatch separator = separators.match(subject); separator.hasMatch();
         separator = separators.match(subject, separator.capturedEnd(0))) {
        const qsizetype sepStart = separator.capturedStart(0);
        const QString operation = rest.left(sepStart);
        const QStringView body = QStringView(rest).mid(separator.capturedEnd(0));
        const QString sep = separator.captured(0);

        // The operation only grows from one separator to the next, so once it is too long no later
        // one can pass and the search ends.
        if (codePointCount(operation) > kMaxOperationCodePoints)
            return std::nullopt;
        // In an output instruction a comma or colon is taken as part of the clause; only a
        // sentence end or a line break closes it.
        if (outputForm && (sep.startsWith(u',') || sep.startsWith(u':')))
            continue;
        // Korean verbs come last, so this form is judged on the end of each candidate operation
        // and not once on the whole text.
        const bool koreanForm = containsHangul(operation) && koreanStem.test(operation)
            && koreanEnding.test(operation);
        if (!requestForm && !outputForm && !koreanForm)
            continue;
        // An opening verb alone is not enough. "Fix the roof, then call me" is rejected at its
        // comma because nothing in "Fix the roof" points to a text that follows.
        if (requestForm && !outputForm && !referringWord.test(operation))
            continue;
        // When the remainder ends in a causal form, what follows the comma is a reason and not
        // material to work on.
        if (koreanForm && sep.startsWith(u',') && causalEnding.test(body.toString()))
            continue;
        if (body.trimmed().isEmpty())
            continue;
        if (wordCount(operation.trimmed()) > kMaxOperationWords)
            continue;
        // A full stop after a number is read as list numbering: "Fix this list 1. Milk" is not
        // split after the 1.
        if (sep.startsWith(u'.') && endsWithNumber.test(operation))
            continue;
        return InstructionSplit { trimmed.left(restStart + sepStart), sep, body.toString(),
            operation };
    }
    return std::nullopt;
}

// Maps every listed word to the first of its group, so "shorter" and "concise" both become
// "condense". A word placed in two groups would keep only the later one, since insert overwrites.
const QHash<QString, QString> &canonicalWords()
{
    static const QHash<QString, QString> canonical = [] {
        const QList<QStringList> groups {
            { QStringLiteral("friendlier"), QStringLiteral("friendly") },
            { QStringLiteral("draft"), QStringLiteral("write") },
            { QStringLiteral("denial"), QStringLiteral("refusal") },
            { QStringLiteral("courteous"), QStringLiteral("polite") },
            { QStringLiteral("summary"), QStringLiteral("summarise"), QStringLiteral("summarize") },
            { QStringLiteral("condense"), QStringLiteral("concise"), QStringLiteral("shorten"),
                QStringLiteral("shorter") },
            { QStringLiteral("correct"), QStringLiteral("fix") },
            { QStringLiteral("paraphrase"), QStringLiteral("reword"), QStringLiteral("rephrase"),
                QStringLiteral("rewrite") },
        };
        QHash<QString, QString> map;
        for (const QStringList &group : groups)
            for (const QString &word : group)
                map.insert(word, group.first());
        return map;
    }();
    return canonical;
}

// Lower-casing has to come first, as the pattern sees only a to z. Repeats and synonyms fall
// together in the set: "fix and correct this" leaves the single word "correct". Text without Latin
// letters gives an empty set.
QSet<QString> operationWords(const QString &text)
{
    static const QSet<QString> stopWords { QStringLiteral("this"), QStringLiteral("that"),
        QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("and"),
        QStringLiteral("in"), QStringLiteral("on"), QStringLiteral("at"), QStringLiteral("for"),
        QStringLiteral("to"), QStringLiteral("of"), QStringLiteral("it"), QStringLiteral("me"),
        QStringLiteral("you"), QStringLiteral("can"), QStringLiteral("could"),
        QStringLiteral("please"), QStringLiteral("here"), QStringLiteral("these"),
        QStringLiteral("those"), QStringLiteral("is"), QStringLiteral("are") };
    QSet<QString> words;
    const QString lower = text.toLower();
    for (const QRegularExpressionMatch &m :
        EcmaRegex::cached(QStringLiteral("[a-z]+")).matches(lower)) {
        const QString word = m.captured(0);
        if (stopWords.contains(word))
            continue;
        words.insert(canonicalWords().value(word, word));
    }
    return words;
}

// Characters matched by repeatedly taking the longest common run and recursing on both sides.
qsizetype matchingCharacters(QStringView a, QStringView b)
{
    // Ends the recursion. Both sides of a run are shorter than the strings it was found in, so
    // this point is reached.
    if (a.isEmpty() || b.isEmpty())
        return 0;
    qsizetype bestLength = 0;
    qsizetype bestA = 0;
    qsizetype bestB = 0;
    // Strictly longer runs only, scanning a then b from the left: ties keep the earliest.
    for (qsizetype i = 0; i < a.size(); ++i)
        for (qsizetype j = 0; j < b.size(); ++j) {
            qsizetype length = 0;
            while (i + length < a.size() && j + length < b.size() && a[i + length] == b[j + length])
                ++length;
            if (length > bestLength) {
                bestLength = length;
                bestA = i;
                bestB = j;
            }
        }
    if (bestLength == 0)
        return 0;
    return bestLength + matchingCharacters(a.left(bestA), b.left(bestB))
        + matchingCharacters(a.mid(bestA + bestLength), b.mid(bestB + bestLength));
}

// "proofread" and "proofreads" share 9 characters, 18/19 or about 0.95, and count as the same;
// "translate" and "translation" share 8, 16/20 or 0.8, and do not.
constexpr double kSimilarWords = 0.85;
constexpr qsizetype kMinSimilarLength = 4; // "longer than 3 letters"

} // namespace

double wordSimilarity(const QString &first, const QString &second)
{
    const qsizetype total = first.size() + second.size();
    if (total == 0)
        return 1.0;
    return 2.0 * double(matchingCharacters(first, second)) / double(total);
}

// Only losses count; words added by the correction do no harm. "Fix and shorten this" becomes
// {correct, condense}; against "Correct this" one of two survives, 1 * 2 >= 2, and the operation
// is kept. Of three words, two must survive.
bool operationKept(const QString &operation, const QString &corrected)
{
    const QSet<QString> written = operationWords(operation);
    // Nothing to compare, as with a purely Korean operation, counts as kept.
    if (written.isEmpty())
        return true;
    const QSet<QString> kept = operationWords(corrected);
    qsizetype retained = 0;
    for (const QString &word : written) {
        bool found = kept.contains(word);
        if (!found && word.size() >= kMinSimilarLength)
            for (const QString &other : kept)
                if (other.size() >= kMinSimilarLength
                    && wordSimilarity(word, other) >= kSimilarWords) {
                    found = true;
                    break;
                }
        if (found)
            ++retained;
    }
    return retained * 2 >= written.size();
}

ScriptMix scriptMix(const QString &text)
{
    qsizetype hangul = 0;
    qsizetype latin = 0;
    for (const char32_t c : text.toUcs4()) {
        if (isHangul(c))
            ++hangul;
        else if (isAsciiLetter(c))
            ++latin;
    }
    // Digits, punctuation and other scripts are not counted, so a text made only of these is None.
    if (hangul == 0)
        return latin > 0 ? ScriptMix::English : ScriptMix::None;
    if (latin == 0)
        return ScriptMix::Korean;
    // The smaller script's share decides: 17 Hangul and 3 Latin letters give 3/20 = 0.15 and are
    // Mixed, 18 and 3 give about 0.14 and are Korean. Equal counts have a share of 0.5 and never
    // get past this test.
    const double share = double(std::min(hangul, latin)) / double(hangul + latin);
    if (share >= 0.15)
        return ScriptMix::Mixed;
    return hangul > latin ? ScriptMix::Korean : ScriptMix::English;
}

bool containsHangul(QStringView text)
{
    // Single code units suffice, because the syllable block lies below the surrogates.
    for (const QChar c : text)
        if (isHangulSyllable(c.unicode()))
            return true;
    return false;
}

core::Json instructionSplitJson(const InstructionSplit &split)
{
    core::Json json = core::Json::object();
    json["head"] = core::toStd(split.head);
    json["separator"] = core::toStd(split.separator);
    json["body"] = core::toStd(split.body);
    json["operation"] = core::toStd(split.operation);
    return json;
}

std::optional<InstructionSplit> splitInstructionHead(const QString &text)
{
    struct Memo
    {
        bool filled = false;
        QString text;
        std::optional<InstructionSplit> result;
    };
    // One entry per thread needs no lock. A nullopt is remembered like any other result, and the
    // flag tells a fresh memo from one that holds an empty text.
    thread_local Memo memo;
    if (memo.filled && memo.text == text)
        return memo.result;
    memo.result = findInstructionHead(text);
    memo.text = text;
    memo.filled = true;
    return memo.result;
}

} // namespace velkarion::pipeline
