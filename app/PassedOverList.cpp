/*
 * Puts the passed-over entries into one message: their number, then up to kSummaryLimit of them,
 * each on its own line with its reason, and the number left out when there are more.
 */
#include "app/PassedOverList.h"

namespace App_ns {

String_cl PassedOverList::Summary(const String_cl& what) const {
    int count = static_cast<int>(entries_.size());
    String_cl text(u"有 ");
    text += count;
    text += u" ";
    text += what;
    text += u"：";
    for (int index = 0; index < count && index < kSummaryLimit; ++index) {
        text += u"\r\n";
        text += entries_[index].text;
        text += u"（";
        text += entries_[index].reason;
        text += u"）";
    }
    if (count > kSummaryLimit) {
        text += u"\r\n……另有 ";
        text += count - kSummaryLimit;
        text += u" 个未列出。";
    }
    return text;
}

} // namespace App_ns
