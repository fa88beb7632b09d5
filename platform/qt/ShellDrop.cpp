#include "platform/qt/ShellDrop.h"

#include "platform/qt/QtText.h"
#include "platform/text/Text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMimeData>
#include <QUrl>

#include <cstring>

namespace Platform_ns {

namespace {

const char kUriListFormat[] = "text/uri-list";

bool IsFileUri(QByteArrayView line) {
    return line.size() >= 5 && line.first(5).compare("file:", Qt::CaseInsensitive) == 0;
}

// The local path a file URI names. Decoded by hand, on views of the drop's
// bytes: QUrl parses every line of a drop of 100,000 files in about a second,
// and does so again each time the drop's URLs are asked for.
std::u16string LocalPathOf(QByteArrayView line) {
    if (line.size() < 7 || line.sliced(5, 2) != "//")
        return ToU16(QUrl::fromEncoded(line.toByteArray()).toLocalFile()); // file:relative, rare
    QByteArrayView rest = line.sliced(7);
    qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return {};
    QByteArrayView host = rest.first(slash);
    // Decoded from the drop's own bytes, without a copy of the line first.
    QByteArray path = QByteArray::fromPercentEncoding(
        QByteArray::fromRawData(rest.data() + slash, rest.size() - slash));
    // As QUrl::toLocalFile: another host than this one becomes //host/path.
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
        path = "//" + host.toByteArray() + path;
    // The bytes are the file system's; any that are not UTF-8 are kept as escapes.
    return Utf8ToUtf16(std::string_view(path.constData(), static_cast<size_t>(path.size())));
}

// Walks the file URIs of a text/uri-list (one a line, '#' starts a comment)
// until visit returns false. The lines are views of the list's bytes.
template <typename Visit> void ForEachFileUri(const QByteArray& list, Visit visit) {
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        QByteArrayView line = QByteArrayView(list).sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#') || !IsFileUri(line))
            continue;
        if (!visit(line))
            return;
    }
}

// The lines of a list, counted with memchr (QByteArray::count looks at one byte
// at a time).
std::size_t LineCount(const QByteArray& list) {
    std::size_t lines = 1;
    const char* at = list.constData();
    const char* const end = at + list.size();
    while ((at = static_cast<const char*>(
                std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
        ++lines;
        ++at;
    }
    return lines;
}

QByteArray UriListOf(const QMimeData& data) {
    if (!data.hasFormat(QString::fromLatin1(kUriListFormat)))
        return {};
    return data.data(QString::fromLatin1(kUriListFormat));
}

} // namespace

ShellDrop::ShellDrop(const QMimeData& data) {
    const QByteArray list = UriListOf(data);
    // Room for one path a line, made once: a drop's paths move on to the list,
    // and the vector goes with the drop.
    paths_.reserve(LineCount(list));
    ForEachFileUri(list, [this](QByteArrayView line) {
        std::u16string path = LocalPathOf(line);
        // Kept at its exact size (the decoder made room for a unit per byte).
        if (!path.empty())
            paths_.emplace_back(path);
        return true;
    });
}

bool ShellDrop::CarriesFiles(const QMimeData& data) {
    bool found = false;
    ForEachFileUri(UriListOf(data), [&found](QByteArrayView line) {
        found = !LocalPathOf(line).empty();
        return !found;
    });
    return found;
}

std::u16string ShellDrop::LocalPathOfUri(const QByteArray& uri) {
    QByteArrayView line = QByteArrayView(uri).trimmed();
    return IsFileUri(line) ? LocalPathOf(line) : std::u16string();
}

std::u16string ShellDrop::GetPath(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return paths_[static_cast<std::size_t>(index)];
}

std::u16string ShellDrop::TakePath(int index) {
    if (index < 0 || index >= GetCount())
        return {};
    std::u16string& held = paths_[static_cast<std::size_t>(index)];
    std::u16string path = std::move(held);
    held.clear();
    return path;
}

void ShellDrop::Release() {
    paths_.clear();
    paths_.shrink_to_fit();
    released_ = true;
}

} // namespace Platform_ns
