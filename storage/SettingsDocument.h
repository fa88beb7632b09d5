#pragma once
// The content of the settings file, as the JSON it is stored in:
//
//     {
//         "custom": { "输出目录": "/home/u/out" },
//         "recent": { "过滤目录": ["/home/u/newest", "/home/u/older"] }
//     }
//
// Members this program does not know are kept as they are, so a newer or older
// copy of the program can share the file.
#include "base/String.h"

#include <QByteArray>
#include <QJsonObject>
#include <vector>

namespace Storage_ns {

using Base_ns::String_cl;

class SettingsDocument_cl {
public:
    // False when bytes are not a settings document: not JSON, or a top level,
    // "custom" or "recent" that is not an object. The document is unchanged then.
    bool Parse(const QByteArray& bytes);
    // Indented JSON in UTF-8, for a reader with a text editor.
    QByteArray ToJson() const;

    // False when no text value is stored for key.
    bool GetCustom(const String_cl& key, String_cl& value) const;
    void SetCustom(const String_cl& key, const String_cl& value);

    // Key's list, newest first: its text values, each once, at most kRecentLimit
    // of them. Anything else found in the file under the key is passed over.
    std::vector<String_cl> GetRecords(const String_cl& key) const;
    void AddRecord(const String_cl& key, const String_cl& value);

private:
    QJsonObject root_;
};

} // namespace Storage_ns
