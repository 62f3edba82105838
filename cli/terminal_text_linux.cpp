#include "terminal_text.h"

#include <unistd.h>

namespace velkarion::cli {

bool isTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) == 1; }

} // namespace velkarion::cli
