#include "app/list/SavedList.h"

#include "platform/text/Text.h"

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

// Reads the bytes front to back, from memory or a piece at a time from a
// source; every Take fails once anything is amiss.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    explicit Reader(const SavedListSource& source) : source_(&source) {}

    bool AtEnd() { return !failed_ && !Ensure(1); }

    bool Literal(std::string_view expected) {
        if (!Ensure(expected.size()) || !rest_.starts_with(expected))
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // A decimal number without sign or leading zeros, then stop.
    bool Number(std::size_t& value, char stop) {
        // The longest number there is, and its stop.
        constexpr std::size_t kLongest = std::numeric_limits<std::size_t>::digits10 + 2;
        (void)Ensure(kLongest);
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
        if (!Number(length, ':') || !Ensure(length))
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
        if (!Ensure(1))
            return false;
        value = rest_.front();
        rest_.remove_prefix(1);
        return true;
    }

private:
    // True once count bytes are at hand (or as many as there are, false then).
    bool Ensure(std::size_t count) {
        while (rest_.size() < count) {
            if (!ReadMore())
                return false;
        }
        return true;
    }

    // Keeps the bytes not read yet and adds the source's next piece to them.
    bool ReadMore() {
        constexpr std::size_t kPiece = 1 << 20;
        if (source_ == nullptr || ended_ || failed_)
            return false;
        buffer_.erase(0, buffer_.size() - rest_.size());
        const std::size_t kept = buffer_.size();
        buffer_.resize(kept + kPiece);
        const long got = (*source_)(buffer_.data() + kept, kPiece);
        failed_ = got < 0 || static_cast<std::size_t>(got) > kPiece;
        buffer_.resize(kept + (failed_ ? 0 : static_cast<std::size_t>(got)));
        ended_ = got == 0;
        rest_ = buffer_;
        return !failed_ && !ended_;
    }

    const SavedListSource* source_ = nullptr;
    std::string buffer_; // what was read from the source and not yet taken
    std::string_view rest_;
    std::size_t lastLength_ = 0;
    bool ended_ = false;
    bool failed_ = false;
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

// The list of size bytes to sink, or only checked when sink is null.
bool ReadList(Reader& reader, std::size_t size, const SavedListSink* sink) {
    std::size_t count = 0;
    std::u16string baseFolder;
    if (!ReadHead(reader, count) || !reader.Literal("base ") ||
        !reader.Field(sink != nullptr ? &baseFolder : nullptr) || !reader.Literal("\n"))
        return false;
    // The count is checked against the entries, not trusted for memory: each
    // entry takes at least its line's few bytes.
    constexpr std::size_t kShortestEntry = 7;
    if (count > size / kShortestEntry)
        return false;
    if (sink != nullptr)
        sink->head(count, std::move(baseFolder));
    SavedEntry entry;
    for (std::size_t index = 0; index < count; ++index) {
        if (!ReadEntry(reader, sink != nullptr ? &entry : nullptr))
            return false;
        if (sink != nullptr)
            sink->entry(entry);
    }
    return reader.Literal(kEnd) && reader.AtEnd();
}

// A sink that fills list.
SavedListSink SinkInto(SavedList& list) {
    return {[&list](std::size_t count, std::u16string baseFolder) {
                list.baseFolder = std::move(baseFolder);
                list.entries.reserve(count);
            },
            [&list](SavedEntry& entry) { list.entries.push_back(std::move(entry)); }};
}

} // namespace

void AppendSavedListHead(std::string& out, std::size_t count, std::u16string_view baseFolder) {
    out += kHead;
    out += "entries ";
    out += std::to_string(count);
    out += "\nbase ";
    AppendField(out, baseFolder);
    out += '\n';
}

void AppendSavedEntry(std::string& out, std::u16string_view fullPath, int displayFrom,
                      std::u16string_view display, SavedEntry::Origin origin) {
    out += origin == SavedEntry::Origin::Drop ? "d " : "p ";
    // A path that is not UTF-8 counts its units differently in bytes, so
    // the start is kept in units of the program's text.
    if (displayFrom < 0) {
        out += "x ";
        AppendField(out, fullPath);
        out += ' ';
        AppendField(out, display);
    } else {
        out += std::to_string(displayFrom);
        out += ' ';
        AppendField(out, fullPath);
    }
    out += '\n';
}

void AppendSavedListEnd(std::string& out) {
    out += kEnd;
}

bool PutWhenFull(std::string& piece, const Platform_ns::PutBytes& put) {
    constexpr std::size_t kPiece = 1 << 20;
    if (piece.size() < kPiece)
        return true;
    const bool taken = put(piece);
    piece.clear();
    return taken;
}

bool DecodeSavedList(std::string_view bytes, SavedList& list) {
    SavedList read;
    Reader reader(bytes);
    const SavedListSink sink = SinkInto(read);
    if (!ReadList(reader, bytes.size(), &sink))
        return false;
    list = std::move(read);
    return true;
}

bool ReadSavedList(const SavedListSource& source, std::size_t size, const SavedListSink& sink) {
    Reader reader(source);
    return ReadList(reader, size, &sink);
}

bool CheckSavedList(std::string_view bytes, std::size_t& count) {
    Reader reader(bytes);
    return ReadList(reader, bytes.size(), nullptr) && SavedListCount(bytes, count);
}

bool SavedListCount(std::string_view bytes, std::size_t& count) {
    Reader reader(bytes);
    return ReadHead(reader, count);
}

} // namespace App_ns
