#pragma once
// What the written scripts check in a name before they give it a line.
#include "base/String.h"

namespace App_ns {

using Base_ns::String_cl;

// A unit below U+0020 or U+007F: line breaks and other control characters.
bool HasControlCharacter(const String_cl& text);

// A name read from the system whose bytes were not UTF-8 reaches the program
// with each such byte as a lone surrogate; no text but the system's can hold it.
bool HasBytesThatAreNotUtf8(const String_cl& text);

// The reasons the summaries give, one per kind of name left out.
String_cl ReasonTwoDots();
String_cl ReasonDoubleQuote();
String_cl ReasonControlCharacter();
String_cl ReasonNotUtf8();
String_cl ReasonCodePage(int codePage);
String_cl ReasonEmptyName();
// A dropped name ending in a backslash: the batch file's reader takes it for a
// folder, and the scripts leave it out alike.
String_cl ReasonTrailingBackslash();
// A dropped name holding a backslash, in the batch file: Windows would read
// it as a separator, and so another path.
String_cl ReasonBackslashInName();

} // namespace App_ns
