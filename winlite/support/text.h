// Text conversion for the displays: the shell's titles are Windows-1250
// bytes (the program's ANSI code page); X window managers and Wayland
// compositors read UTF-8.
#pragma once

#include <cstddef>

namespace winlite::support {

// Converts a zero-terminated Windows-1250 string to zero-terminated UTF-8 in
// out (size bytes, at least 1) and returns the length written. Text that does
// not fit is cut before the first character that would not fit whole. The
// five bytes that the code page leaves undefined become the C1 controls of the
// same value, as the platform's own conversion does.
std::size_t Cp1250ToUtf8(const char* text, char* out, std::size_t size);

// The Unicode code point that one Windows-1250 byte stands for.
char32_t Cp1250ToUnicode(unsigned char byte);

}  // namespace winlite::support
