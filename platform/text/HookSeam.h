#pragma once
// One replaceable piece of the program: what shows a message box, translates a
// text, starts a viewer, opens a folder, or names the program's own folder.
// The program uses the fallback it was built with; the window framework or a
// test installs another and gets the old one back to restore it later.
//
// A hook is replaced while no other thread uses it (at start, or by a test
// between its steps); callers take a copy, so that a hook which replaces
// itself while it runs stays alive until it returns, or call it in place
// where it never does.
#include <utility>

namespace Platform_ns {

template <typename Value> class HookSeam {
public:
    explicit HookSeam(Value fallback) : fallback_(fallback), current_(std::move(fallback)) {}

    // Installs value and returns the one it replaces; an empty value (an
    // empty function, an empty text) restores the fallback.
    Value Replace(Value value) {
        Value previous = std::move(current_);
        current_ = IsEmpty(value) ? fallback_ : std::move(value);
        return previous;
    }

    // A copy of what is installed now.
    Value Current() const { return current_; }
    // Calls what is installed now, without a copy: for a hook called often
    // that never replaces itself while it runs (the translator).
    template <typename... Arguments> decltype(auto) Call(Arguments&&... arguments) const {
        return current_(std::forward<Arguments>(arguments)...);
    }

private:
    static bool IsEmpty(const Value& value) {
        if constexpr (requires { value.IsEmpty(); })
            return value.IsEmpty();
        else
            return !static_cast<bool>(value);
    }

    const Value fallback_;
    Value current_;
};

} // namespace Platform_ns
