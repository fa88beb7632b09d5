#include "platform/qt/ShellDrop.h"

#include "platform/Text.h"
#include "platform/qt/QtText.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace Platform_ns {

namespace {

const char kUriListFormat[] = "text/uri-list";

bool IsFileUri(const QByteArray& line) {
    return line.size() >= 5 && line.first(5).compare("file:", Qt::CaseInsensitive) == 0;
}

// The local path a file URI names. Decoded by hand: QUrl parses every line of
// a drop of 100,000 files in about a second, and does so again each time the
// drop's URLs are asked for.
std::u16string LocalPathOf(const QByteArray& line) {
    if (line.size() < 7 || line.mid(5, 2) != "//")
        return ToU16(QUrl::fromEncoded(line).toLocalFile()); // file:relative, rare
    QByteArray rest = line.mid(7);
    qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return {};
    QByteArray host = rest.first(slash);
    QByteArray path = QByteArray::fromPercentEncoding(rest.mid(slash));
    // As QUrl::toLocalFile: another host than this one becomes //host/path.
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
        path = "//" + host + path;
    // The bytes are the file system's; any that are not UTF-8 are kept as escapes.
    return Utf8ToUtf16(std::string_view(path.constData(), static_cast<size_t>(path.size())));
}

// Walks the file URIs of a text/uri-list (one a line, '#' starts a comment)
// until visit returns false.
template <typename Visit> void ForEachFileUri(const QMimeData& data, Visit visit) {
    if (!data.hasFormat(QString::fromLatin1(kUriListFormat)))
        return;
    const QByteArray list = data.data(QString::fromLatin1(kUriListFormat));
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        QByteArray line = list.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#') || !IsFileUri(line))
            continue;
        if (!visit(line))
            return;
    }
}

} // namespace

ShellDrop::ShellDrop(const QMimeData& data) {
    ForEachFileUri(data, [this](const QByteArray& line) {
        std::u16string path = LocalPathOf(line);
        if (!path.empty())
            paths_.push_back(std::move(path));
        return true;
    });
}

bool ShellDrop::CarriesFiles(const QMimeData& data) {
    bool found = false;
    ForEachFileUri(data, [&found](const QByteArray& line) {
        found = !LocalPathOf(line).empty();
        return !found;
    });
    return found;
}

std::u16string ShellDrop::LocalPathOfUri(const QByteArray& uri) {
    QByteArray line = uri.trimmed();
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
