#pragma once
// The batch file: md and copy lines that, run from the base folder, copy the
// listed files into the folder target with their relative folders.
#include "app/EntryLists.h"
#include "base/String.h"

namespace App_ns {

// Writes fileName (replaced if it exists) in the ANSI code page, CR LF after
// every line. An element with a double quote or a control character gets no
// line, so that every path stays one literal argument; percent signs are
// doubled. Raises IOError_cl when the file cannot be created or written.
void WriteBatchFile(const String_cl& fileName, const String_cl& target, const EntryLists& lists);

// True when the text can stand between double quotes as one literal argument.
bool IsSafeBatchArgument(const String_cl& text);

// Every percent sign written twice, as the command interpreter reads two as one.
String_cl DoublePercentSigns(String_cl text);

} // namespace App_ns
