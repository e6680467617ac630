#pragma once

#include <string>
#include <string_view>

// Conversion between the Japanese code page of the data files (CP932,
// Shift-JIS with the vendor extensions) and the UTF-8 shown on screen.
// Bytes that cannot be converted become U+FFFD (to UTF-8) or '?' (to CP932);
// the rest of the text is converted all the same. NUL bytes pass through.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
