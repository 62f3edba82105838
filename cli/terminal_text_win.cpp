#include "terminal_text.h"

#include <io.h>

namespace velkarion::cli {

bool isTerminal(std::FILE *stream) { return ::_isatty(::_fileno(stream)) != 0; }

} // namespace velkarion::cli
