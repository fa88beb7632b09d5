#pragma once
// Numbers and sizes as the window shows them, the same in every language the
// program speaks.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform_ns {

// 1234567 as "1,234,567".
std::u16string GroupedNumber(std::size_t number);
// A size in bytes as "512 B", "1,023 B", "2.3 KB", "2.3 MB", "2.3 GB", "1.0 TB"
// (units of 1024, one decimal, rounded as shown).
std::u16string SizeText(std::int64_t bytes);

} // namespace Platform_ns
