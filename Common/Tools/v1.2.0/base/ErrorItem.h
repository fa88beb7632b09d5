#pragma once
#include "base/String.h"

namespace Base_ns {

// One row of a class's error table: a code and its message.
class ErrorItem_cl {
public:
    ErrorItem_cl(int code, const String_cl& message) : code_(code), message_(message) {}

    int GetCode() const { return code_; }
    const String_cl& GetMessage() const { return message_; }

private:
    int code_;
    String_cl message_;
};

} // namespace Base_ns
