#pragma once
// The system error a piece of work raised, if any.
#include "base/SysError.h"

#include <functional>
#include <optional>

namespace TestSupport {

inline std::optional<Base_ns::SysError_cl> RaisedBy(const std::function<void()>& work) {
    try {
        work();
    } catch (const Base_ns::SysError_cl& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace TestSupport
