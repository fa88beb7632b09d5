#pragma once
// Shows a text file in the desktop's default viewer (xdg-open FILE), started
// without a shell and without waiting, and tells when the viewer has read it.
// Tests replace the launcher through SetTextViewer.
#include <functional>
#include <string>

namespace Platform_ns {

// Starts the viewer on path. onRead is called on the thread that polls
// (see TextViewerWatch) once the file counts as read: the first close after a
// read (IN_CLOSE_NOWRITE) that comes after the launcher process has ended.
using TextViewerFunction = std::function<bool(const std::string& path)>;

bool OpenInTextViewer(const std::string& path);
TextViewerFunction SetTextViewer(TextViewerFunction function);

} // namespace Platform_ns
