#include "platform/qt/Clipboard.h"

#include "platform/files/NameAt.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ShellDrop.h"
#include "platform/text/Text.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>

#include <string_view>

namespace Platform_ns {

namespace {

const char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
const char kUriList[] = "text/uri-list";

QList<QByteArray> Lines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// GNOME's form: "copy" or "cut" on the first line, then one URI a line.
std::vector<std::u16string> GnomeCopiedFiles(const QByteArray& bytes) {
    std::vector<std::u16string> paths;
    const QList<QByteArray> lines = Lines(bytes);
    for (qsizetype at = 1; at < lines.size(); ++at) {
        std::u16string path = ShellDrop::LocalPathOfUri(lines[at]);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::u16string> UriListFiles(const QMimeData& data) {
    ShellDrop drop(data);
    std::vector<std::u16string> paths;
    paths.reserve(static_cast<size_t>(drop.GetCount()));
    for (int index = 0; index < drop.GetCount(); ++index)
        paths.push_back(drop.GetPath(index));
    return paths;
}

// The text's bytes as the sender wrote them, so that a name reaches the file
// system byte for byte.
QByteArray PlainTextBytes(const QMimeData& data) {
    for (const char* format : {"text/plain;charset=utf-8", "text/plain"}) {
        if (data.hasFormat(QString::fromLatin1(format)))
            return data.data(QString::fromLatin1(format));
    }
    return data.hasText() ? data.text().toUtf8() : QByteArray();
}

std::vector<std::u16string> PlainTextFiles(const QMimeData& data) {
    std::vector<std::u16string> paths;
    for (const QByteArray& line : Lines(PlainTextBytes(data))) {
        if (line.startsWith('/'))
            paths.push_back(Utf8ToUtf16(std::string_view(line.constData(), line.size())));
    }
    return paths;
}

std::vector<std::u16string> NamedFiles(const QMimeData& data) {
    if (data.hasFormat(QString::fromLatin1(kGnomeCopiedFiles)))
        return GnomeCopiedFiles(data.data(QString::fromLatin1(kGnomeCopiedFiles)));
    if (data.hasFormat(QString::fromLatin1(kUriList)))
        return UriListFiles(data);
    return PlainTextFiles(data);
}

// Asked of the name exactly as given: a backslash in a name from the system is
// part of it. A link counts only where it leads to something.
bool Exists(const std::u16string& path) {
    struct stat status {};
    return StatusBehindPath(Utf16ToUtf8(path), status) == 0;
}

} // namespace

std::vector<std::u16string> FilesIn(const QMimeData& data) {
    std::vector<std::u16string> paths = NamedFiles(data);
    std::erase_if(paths, [](const std::u16string& path) { return !Exists(path); });
    return paths;
}

std::vector<std::u16string> FilesOnClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr ? FilesIn(*data) : std::vector<std::u16string>();
}

void PutTextOnClipboard(const std::u16string& text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

} // namespace Platform_ns
