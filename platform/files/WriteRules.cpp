#include "platform/files/WriteRules.h"

namespace Platform_ns {

std::string WriteRules::NamingWay() const {
    // The content is written unnamed where the disk allows it, and linked in;
    // otherwise under a temporary name, which then takes the final one in
    // the first way the disk offers.
    std::string way = refusesUnnamedFiles ? "temporary name, then "
                                          : "unnamed file, linked in; else temporary name, then ";
    if (!refusesNoReplaceRename)
        way += "no-replace rename";
    else if (!refusesHardLinks)
        way += "hard link";
    else
        way += "claim and rename over it";
    return way;
}

} // namespace Platform_ns
