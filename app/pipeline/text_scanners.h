#pragma once

#include "pipeline/output_cleanup.h"

#include <QList>
#include <QStringView>

// Hand-written scanners for the patterns the layout step runs over every line and sentence of a
// text of up to 16000 code units. Each returns exactly the matches a global ECMAScript search
// with its pattern finds (the tests hold them to that); by hand they avoid one match object per
// hit, which dominated the step's time.
namespace velkarion::pipeline::scan {

// "`[^`]*`|https?://\S+": code spans and web addresses.
QList<TextRange> protectedSpans(QStringView text);
// "[.!?。！？]+[\"'”’\)\]]*(?=\s+\S)": sentence punctuation followed by more text.
QList<TextRange> sentencePunctuation(QStringView text);
// "`[^`]+`|\b\d+(?:\.\d+)?\b|\b[A-Za-z]+(?:[A-Z][a-z]+){1,}\b|\b[A-Za-z]+_[A-Za-z_]+\b":
// code spans, numbers, CamelCase and snake_case words.
QList<TextRange> protectedTokens(QStringView text);
// "\b\d+(?:\.\d+)?\b".
QList<TextRange> numbers(QStringView text);

} // namespace velkarion::pipeline::scan
