#include "app/SavedList.h"

#include "platform/Text.h"

#include <charconv>
#include <limits>

namespace App_ns {

namespace {

constexpr std::string_view kHead = "Plovane list 1\n";
constexpr std::string_view kEnd = "end\n";

void AppendField(std::string& out, std::u16string_view text) {
    const std::string bytes = Platform_ns::Utf16ToUtf8(text);
    out += std::to_string(bytes.size());
    out += ':';
    out += bytes;
}

// Reads the bytes front to back; every Take fails once anything is amiss.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool AtEnd() const { return rest_.empty(); }

    bool Literal(std::string_view expected) {
        if (!rest_.starts_with(expected))
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // A decimal number without sign or leading zeros, then stop.
    bool Number(std::size_t& value, char stop) {
        const char* begin = rest_.data();
        const char* end = begin + rest_.size();
        auto [next, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || next == end || *next != stop)
            return false;
        if (*begin == '0' && next - begin > 1)
            return false;
        rest_.remove_prefix(static_cast<std::size_t>(next - begin) + 1);
        return true;
    }

    // LENGTH:BYTES as UTF-16, or passed over for a null text.
    bool Field(std::u16string* text) {
        std::size_t length = 0;
        if (!Number(length, ':') || length > rest_.size())
            return false;
        if (text != nullptr)
            *text = Platform_ns::Utf8ToUtf16(rest_.substr(0, length));
        else
            lastLength_ = length;
        rest_.remove_prefix(length);
        return true;
    }

    // The byte length of the last field passed over.
    std::size_t LastLength() const { return lastLength_; }

    bool Char(char& value) {
        if (rest_.empty())
            return false;
        value = rest_.front();
        rest_.remove_prefix(1);
        return true;
    }

private:
    std::string_view rest_;
    std::size_t lastLength_ = 0;
};

bool ReadHead(Reader& reader, std::size_t& count) {
    return reader.Literal(kHead) && reader.Literal("entries ") && reader.Number(count, '\n');
}

// One entry into entry, or only checked when entry is null.
bool ReadEntry(Reader& reader, SavedEntry* entry) {
    char origin = 0;
    if (!reader.Char(origin) || (origin != 'd' && origin != 'p') || !reader.Literal(" "))
        return false;
    SavedEntry passedOver;
    SavedEntry& read = entry != nullptr ? *entry : passedOver;
    read.origin = origin == 'd' ? SavedEntry::Origin::Drop : SavedEntry::Origin::PathList;
    if (reader.Literal("x ")) {
        read.displayFrom = -1;
        return reader.Field(entry != nullptr ? &read.fullPath : nullptr) && reader.Literal(" ") &&
               reader.Field(entry != nullptr ? &read.display : nullptr) && reader.Literal("\n");
    }
    std::size_t from = 0;
    if (!reader.Number(from, ' ') || !reader.Field(entry != nullptr ? &read.fullPath : nullptr) ||
        !reader.Literal("\n"))
        return false;
    // Units of the path; a path passed over has at least as many bytes as
    // units, and a start past them is refused when the list is read.
    const std::size_t units = entry != nullptr ? read.fullPath.size() : reader.LastLength();
    if (from > units || from > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    read.displayFrom = static_cast<int>(from);
    read.display.clear();
    return true;
}

// The whole list into list, or only checked when list is null.
bool ReadList(std::string_view bytes, SavedList* list) {
    Reader reader(bytes);
    std::size_t count = 0;
    SavedList read;
    if (!ReadHead(reader, count) || !reader.Literal("base ") ||
        !reader.Field(list != nullptr ? &read.baseFolder : nullptr) || !reader.Literal("\n"))
        return false;
    // The count is checked against the entries, not trusted for memory: each
    // entry takes at least its line's few bytes.
    constexpr std::size_t kShortestEntry = 7;
    if (count > bytes.size() / kShortestEntry)
        return false;
    if (list != nullptr)
        read.entries.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        SavedEntry entry;
        if (!ReadEntry(reader, list != nullptr ? &entry : nullptr))
            return false;
        if (list != nullptr)
            read.entries.push_back(std::move(entry));
    }
    if (!reader.Literal(kEnd) || !reader.AtEnd())
        return false;
    if (list != nullptr)
        *list = std::move(read);
    return true;
}

} // namespace

std::string EncodeSavedList(const SavedList& list) {
    std::string out(kHead);
    out += "entries " + std::to_string(list.entries.size()) + '\n';
    out += "base ";
    AppendField(out, list.baseFolder);
    out += '\n';
    for (const SavedEntry& entry : list.entries) {
        out += entry.origin == SavedEntry::Origin::Drop ? "d " : "p ";
        // A path that is not UTF-8 counts its units differently in bytes, so
        // the start is kept in units of the program's text.
        if (entry.displayFrom < 0) {
            out += "x ";
            AppendField(out, entry.fullPath);
            out += ' ';
            AppendField(out, entry.display);
        } else {
            out += std::to_string(entry.displayFrom);
            out += ' ';
            AppendField(out, entry.fullPath);
        }
        out += '\n';
    }
    out += kEnd;
    return out;
}

bool DecodeSavedList(std::string_view bytes, SavedList& list) {
    return ReadList(bytes, &list);
}

bool CheckSavedList(std::string_view bytes, std::size_t& count) {
    return ReadList(bytes, nullptr) && SavedListCount(bytes, count);
}

bool SavedListCount(std::string_view bytes, std::size_t& count) {
    Reader reader(bytes);
    return ReadHead(reader, count);
}

} // namespace App_ns
