#pragma once

#include <QString>

// The long fixed texts of the prompts, kept apart from the logic that assembles them.
namespace velkarion::pipeline::prompt_texts {

// The rewrite system prompt with the placeholders {tone} and {direction}; no final line feed.
const QString &rewriteSystemTemplate();
// Appended to a rewrite system prompt when the author input is not empty; starts with a line feed.
const QString &authorInputRule();
// The first four lines of every compose system prompt; no final line feed.
const QString &composePreamble();
// Three lines for the quality variant of compose; starts with a line feed.
const QString &boundaryGuidance();
// Starts with a line feed and ends with "message in ", before the language name.
const QString &protectedTermsPiece();

} // namespace velkarion::pipeline::prompt_texts
