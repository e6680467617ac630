#pragma once

// The embedded string files, each the whole text of one resources/strings/*.txt,
// ended by a null pointer. Defined by the generated StringData.cpp.
extern const char* const kStringSources[];
