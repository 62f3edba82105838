#pragma once

#include <QString>

#include <cstdio>

namespace velkarion::cli {

// The text with every character that could steer a terminal shown as a visible mark instead:
// control characters other than line feed and tab (escape sequences, carriage return, the C1
// range) become their control pictures or <U+XXXX>, and so do bidirectional embeddings,
// overrides and isolates, which would reorder what follows them. Model output and service
// messages must not retitle, clear or rewrite the user's terminal.
QString terminalSafe(const QString &text);

// True when the stream goes to a terminal.
bool isTerminal(std::FILE *stream);

} // namespace velkarion::cli
