#pragma once
// The clipboard as the file list uses it: the files a file manager copied, and
// text the program puts there.
#include <string>
#include <vector>

class QMimeData;

namespace Platform_ns {

// The existing files the data names, in its order: the URIs of
// x-special/gnome-copied-files where offered, else of text/uri-list, else the
// lines of plain text that are absolute paths. Names that do not exist, URIs of
// other schemes and any other text are left out.
std::vector<std::u16string> FilesIn(const QMimeData& data);
// FilesIn of what the system clipboard holds now.
std::vector<std::u16string> FilesOnClipboard();

// Puts plain text on the system clipboard.
void PutTextOnClipboard(const std::u16string& text);

} // namespace Platform_ns
