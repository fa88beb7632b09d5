#pragma once
// Named values of the settings store: a key is declared with a default, and
// the value set last is kept between runs.
#include "base/String.h"

namespace Storage_ns {

using Base_ns::String_cl;

class Custom_cl {
public:
    // Declares key with its default. A value stored earlier, in this run or an
    // earlier one, stays in effect; the default only shows while none is set.
    virtual void AddCustom(const String_cl& key, const String_cl& defaultValue) = 0;
    // Stores value for key. True when it reached the settings file; false when it
    // is held in memory only (no file open, or the file could not be written).
    virtual bool SetCustom(const String_cl& key, const String_cl& value) = 0;
    // The value set last, else the declared default, else the empty text. A copy:
    // the caller may keep it as long as it likes.
    virtual String_cl GetCustom(const String_cl& key) = 0;

protected:
    // The store owns this object; its users never delete it.
    virtual ~Custom_cl() = default;
};

} // namespace Storage_ns
