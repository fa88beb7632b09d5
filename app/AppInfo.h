#pragma once
// The program's fixed texts.

namespace App_ns {

inline constexpr char16_t kProductName[] = u"Plovane";
inline constexpr char16_t kVersion[] = u"v0.3.1";
// The maker's web address, shown in the version box.
inline constexpr char16_t kMakerWebAddress[] = u"https://plovane.example.org/";

} // namespace App_ns
