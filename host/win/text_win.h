#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkarion::host::win {

// UTF-16 to UTF-8; nothing when the text holds an unpaired surrogate.
bool toUtf8(std::wstring_view text, std::string &out);
// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring fromUtf8(std::string_view text);

// wchar_t is a UTF-16 unit on Windows: the host's platform-free half speaks std::u16string.
std::u16string toU16(std::wstring_view text);
std::wstring toWide(std::u16string_view text);

// The arguments after the program name, each in UTF-8. One that is longer than 32767 units or
// does not convert cleanly becomes the empty string, so the others keep their places.
std::vector<std::string> utf8Arguments(int argc, const wchar_t *const *argv);
// The same for this process's own command line.
std::vector<std::string> commandLineArguments();

} // namespace velkarion::host::win
