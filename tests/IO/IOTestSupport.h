#pragma once
// Helpers shared by the stream tests: byte texts written as hex, a container
// in memory that can be made to fail, and a switch of the user's locale.
#include "IO/IContainer.h"
#include "base/Error.h"
#include "base/String.h"
#include "platform/text/Text.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace IOTest {

// "FF FE 41 00" -> the four bytes.
inline std::string Bytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// The bytes as "FF FE 41 00", for readable failure messages.
inline std::string Hex(const std::string& bytes) {
    std::string hex;
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, hex.empty() ? "%02X" : " %02X", byte);
        hex += digits;
    }
    return hex;
}

inline std::string Utf8(const Base_ns::String_cl& text) {
    return Platform_ns::Utf16ToUtf8(text.View());
}

inline Base_ns::String_cl Text(const std::u16string& text) {
    return Base_ns::String_cl(text);
}

// Sets LC_ALL for one test and puts the old value back.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL"))
            old_ = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (old_)
            setenv("LC_ALL", old_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::optional<std::string> old_;
};

// A container in memory whose writes start failing once failAfter bytes are
// stored, as a full disk would: the bytes that fit are kept, the write reports
// false, and so does every later one.
class FailingContainer : public IO_ns::IContainer_cl {
public:
    explicit FailingContainer(size_t failAfter) : failAfter_(failAfter) {}

    bool Write(const void* data, int size) override {
        const char* bytes = static_cast<const char*>(data);
        for (int i = 0; i < size; ++i) {
            if (stored_.size() >= failAfter_) {
                failed_ = true;
                break;
            }
            stored_ += bytes[i];
        }
        return !failed_;
    }
    bool Read(void*, int) override { return false; }
    int GetPosition() override { return static_cast<int>(stored_.size()); }
    void SetPosition(int, bool) override {}
    void SeekToEnd() override {}

    const std::string& Stored() const { return stored_; }

private:
    size_t failAfter_;
    std::string stored_;
    bool failed_ = false;
};

// What a test needs to know of a raised error.
struct RaisedError {
    bool raised = false;
    bool isSysError = false;
    std::string className;
    std::string message;
    std::string remark;
    std::string description;
    std::string file;
};

template <typename Action> RaisedError Capture(Action action) {
    RaisedError result;
    try {
        action();
    } catch (const Base_ns::Error_cl& error) {
        result.raised = true;
        result.isSysError = error.IsSysError();
        result.className = Utf8(error.GetClassName());
        result.message = Utf8(error.GetMessage());
        result.remark = Utf8(error.GetRemark());
        result.description = Utf8(error.GetDescription());
        result.file = Utf8(error.GetFile());
    }
    return result;
}

} // namespace IOTest
