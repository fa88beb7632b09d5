#pragma once
// The entries a command left out on purpose, each with its reason, and the text
// that tells the user about them.
#include "base/String.h"

#include <string_view>
#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class PassedOverList {
public:
    struct Entry {
        String_cl text;
        String_cl reason;
    };

    void Add(const String_cl& text, const String_cl& reason) { entries_.push_back({text, reason}); }
    bool IsEmpty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }

    // header with %1 filled in by the count (such as "有 %1 个文件未能复制："),
    // afterHeader on a line of its own if not empty, then the first
    // kSummaryLimit entries, one a line with their reasons, and how many more
    // there are.
    String_cl Summary(std::u16string_view header, std::u16string_view afterHeader = {}) const;
    static constexpr int kSummaryLimit = 20;

private:
    std::vector<Entry> entries_;
};

} // namespace App_ns
