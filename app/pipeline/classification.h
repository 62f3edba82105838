#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace velkarion::pipeline {

// Which scripts a text is written in, judged by Hangul and ASCII letters.
enum class ScriptMix { None, English, Korean, Mixed };

ScriptMix scriptMix(const QString &text);
// True when the text holds a Hangul syllable (U+AC00 to U+D7A3).
bool containsHangul(QStringView text);

// An input that opens with an instruction-like clause, split from the material it refers to.
struct InstructionSplit
{
    QString head; // from the trimmed input's start to the separator: prefix and operation
    QString separator; // exactly as matched: ": ", ", ", a line feed …
    QString body; // everything after the separator, untrimmed
    QString operation; // the instruction clause itself, untrimmed
    bool operator==(const InstructionSplit &) const = default;
};

// {"head", "separator", "body", "operation"}, for records.
core::Json instructionSplitJson(const InstructionSplit &split);

// The split when the text opens with an instruction head, nullopt otherwise. The last argument
// and its result are remembered (per thread): the prompt builder and segmented correction ask
// about the same text in turn.
std::optional<InstructionSplit> splitInstructionHead(const QString &text);

// Whether a corrected English operation still names the operation as written: at least half of
// the written operation's words (after stop words and synonyms) survive, exactly or nearly.
bool operationKept(const QString &operation, const QString &corrected);

// How alike two words are: 2M / (total length), M counted by recursive longest common runs.
double wordSimilarity(const QString &first, const QString &second);

} // namespace velkarion::pipeline
