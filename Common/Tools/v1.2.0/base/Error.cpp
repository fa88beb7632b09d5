/*
 * Fills an error's fields while it is being constructed: the file name is cut from the path, the
 * message looked up by code, and the time read from the local clock, so the time is that of
 * construction.
 */
#include "base/Error.h"

#include "platform/text/LocalTime.h"

namespace Base_ns {

namespace {

String_cl FileNameOf(const String_cl& sourcePath) {
    // Only backslashes separate: "a\b.cpp" gives "b.cpp", while a path with forward slashes is
    // kept whole.
    int backslash = sourcePath.ReverseFind(u'\\');
    return backslash < 0 ? sourcePath : sourcePath.Mid(backslash + 1);
}

// A null table, or one without the code, gives the fixed text.
String_cl MessageFor(int code, const ErrorItem_cl* table, int tableSize) {
    for (int row = 0; table != nullptr && row < tableSize; ++row) {
        if (table[row].GetCode() == code)
            return table[row].GetMessage();
    }
    return String_cl(u"Unexpected Error.");
}

String_cl CurrentTimeText() {
    Platform_ns::LocalTime now = Platform_ns::GetLocalTime();
    return TimeText(now.year, now.month, now.day, now.hour, now.minute, now.second,
                    now.millisecond);
}

} // namespace

// Nothing is padded: 2024, 3, 5, 9, 7, 2, 45 gives "2024-3-5 9:7:2:45".
String_cl TimeText(int year, int month, int day, int hour, int minute, int second,
                   int millisecond) {
    String_cl text(year);
    text += u"-";
    text += month;
    text += u"-";
    text += day;
    text += u" ";
    text += hour;
    text += u":";
    text += minute;
    text += u":";
    text += second;
    text += u":";
    text += millisecond;
    return text;
}

Error_cl::Error_cl(int line, const String_cl& sourcePath, const String_cl& className, int code,
                   const ErrorItem_cl* table, int tableSize, const String_cl& remark)
    : line_(line), file_(FileNameOf(sourcePath)), className_(className),
      message_(MessageFor(code, table, tableSize)), remark_(remark), time_(CurrentTimeText()) {}

} // namespace Base_ns
