#pragma once
// The replay script for this system: run with sh from the base folder, it
// makes the folder target and copies the listed files into it with their
// relative folders, as the batch file does on Windows.
#include "app/list/EntryLists.h"
#include "app/transfer/PassedOverList.h"
#include "base/String.h"

#include <string>

namespace App_ns {

// Writes fileName as UTF-8 with the execute bits; an existing file is replaced
// only once the new one is complete. Lines: "#!/bin/sh", a line telling
// shellcheck that the quoted paths are literal on purpose, "set -eu", a check
// that the first listed source is there, which stops a script run in another
// folder before it makes anything, telling (in the language of the session
// that wrote it) to run it in baseFolder; then "mkdir -p --" for the target
// and each folder and "cp -p --" for each file,
// every path in single quotes. The lists are in the Posix form: a backslash
// there is part of a name. A name the script cannot hold safely (a control
// character such as a line break, bytes that are not UTF-8, an empty name) gets
// no line; each file left out so is added to passedOver with its reason.
// Raises IOError_cl when the file cannot be created or written.
void WriteShellScript(const String_cl& fileName, const String_cl& target, const EntryLists& lists,
                      const String_cl& baseFolder, PassedOverList& passedOver);

// text between single quotes as one word, in UTF-8: each quote inside written
// as '\'', and a backslash just before a quote or the end written outside
// the quotes, as \\ (the shell reads it alike either way; the checker takes a
// backslash before a closing quote for a mistaken escape).
std::string ShellQuotedPath(const String_cl& text);

} // namespace App_ns
