#pragma once
// The program's fixed texts. Name, version, maker and web address are the
// product's, from the generated ProductInfo.h.
#include "ProductInfo.h"

namespace App_ns {

using Product_ns::kProductName;
using Product_ns::kVersion;
// The maker's name and web address, shown in the version box.
inline constexpr const auto& kMakerName = Product_ns::kVendor;
inline constexpr const auto& kMakerWebAddress = Product_ns::kHomepage;

} // namespace App_ns
