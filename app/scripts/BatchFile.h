#pragma once
// The batch file: md and copy lines that, run from the base folder, copy the
// listed files into the folder target with their relative folders.
#include "app/list/EntryLists.h"
#include "app/transfer/PassedOverList.h"
#include "base/String.h"

namespace App_ns {

// Writes fileName in the ANSI code page, CR LF after every line; an existing
// file is replaced only once the new one is complete. An element with a double
// quote, a control character, bytes that are not UTF-8 or a character the code
// page lacks gets no line (so that every path stays one literal argument and
// nothing stands in for a character: '?' would be a wildcard); each file left
// out so is added to passedOver with its reason. Percent signs are doubled.
// Raises IOError_cl when the file cannot be created or written.
void WriteBatchFile(const String_cl& fileName, const String_cl& target, const EntryLists& lists,
                    PassedOverList& passedOver);

} // namespace App_ns
