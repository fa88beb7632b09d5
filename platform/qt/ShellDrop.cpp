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

// The value of a hexadecimal digit, or -1 for another character.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// The bytes of a URI's path with its escapes decoded, into bytes (whose room
// is used again); false, with bytes unspecified, for a path that is not
// plain: one with a query or a fragment ('?', '#') or a '%' that starts no
// escape, which QUrl reads in its own way.
bool DecodePlainPath(QByteArrayView path, std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(path.size()));
    char* out = bytes.data();
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char byte = path[at];
        if (byte == '?' || byte == '#')
            return false;
        if (byte != '%') {
            *out++ = byte;
            continue;
        }
        const int high = at + 2 < path.size() ? HexValue(path[at + 1]) : -1;
        const int low = high >= 0 ? HexValue(path[at + 2]) : -1;
        if (low < 0)
            return false;
        *out++ = static_cast<char>(high << 4 | low);
        at += 2;
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return true;
}

// Where a drop's paths are decoded: room for one path's bytes and units, made
// once for the whole drop rather than once a path.
struct DecodeRoom {
    std::string bytes;
    std::u16string units;
};

// The local path a file URI names, into room.units. A drop of a million files
// is a million lines, so the usual form, "file://" with no host (or this
// machine's, "localhost") and a plain path, is decoded by hand on views of
// the drop's bytes, with no string made on the way; QUrl, which parses the
// whole line into strings of its own, reads every other form. The bytes are
// the file system's, and any that are not UTF-8 are kept as escapes, which
// QUrl would replace.
void LocalPathOf(QByteArrayView line, DecodeRoom& room) {
    room.units.clear();
    if (line.size() < 7 || line.sliced(5, 2) != "//") { // file:relative, rare
        room.units = ToU16(QUrl::fromEncoded(line.toByteArray()).toLocalFile());
        return;
    }
    const QByteArrayView rest = line.sliced(7);
    const qsizetype slash = rest.indexOf('/');
    const QByteArrayView host = rest.first(slash < 0 ? rest.size() : slash);
    const bool thisMachine = host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0;
    if (!thisMachine) { // as QUrl::toLocalFile: //host/path
        room.units = ToU16(QUrl::fromEncoded(line.toByteArray()).toLocalFile());
        return;
    }
    if (slash < 0)
        return;
    const QByteArrayView path = rest.sliced(slash);
    if (DecodePlainPath(path, room.bytes)) {
        Utf8ToUtf16(room.bytes, room.units);
        return;
    }
    const QByteArray withoutHost = "file://" + path.toByteArray();
    room.units = ToU16(QUrl::fromEncoded(withoutHost).toLocalFile());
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
    DecodeRoom room;
    ForEachFileUri(list, [this, &room](QByteArrayView line) {
        LocalPathOf(line, room);
        // Kept at its exact size: the room holds a unit per byte of the line.
        if (!room.units.empty())
            paths_.emplace_back(room.units);
        return true;
    });
}

bool ShellDrop::CarriesFiles(const QMimeData& data) {
    bool found = false;
    DecodeRoom room;
    ForEachFileUri(UriListOf(data), [&found, &room](QByteArrayView line) {
        LocalPathOf(line, room);
        found = !room.units.empty();
        return !found;
    });
    return found;
}

std::u16string ShellDrop::LocalPathOfUri(const QByteArray& uri) {
    QByteArrayView line = QByteArrayView(uri).trimmed();
    if (!IsFileUri(line))
        return {};
    DecodeRoom room;
    LocalPathOf(line, room);
    return std::u16string(room.units); // at its exact size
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
