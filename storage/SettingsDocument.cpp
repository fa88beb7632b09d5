/*
 * Reads and changes the settings as one JSON object held in memory. A lookup goes from the root to
 * a section and then to the key, and a missing key or a value of the wrong type counts as absent.
 * A change copies the section, alters the copy and puts it back, so the root's other members
 * survive.
 */
#include "storage/SettingsDocument.h"

#include "storage/RecentRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

namespace Storage_ns {

namespace {

const QString kCustom = QStringLiteral("custom");
const QString kRecent = QStringLiteral("recent");

// QString holds UTF-16 code units, as String_cl does: the units pass as they are.
QString ToQString(const String_cl& text) {
    std::u16string_view units = text.View();
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

String_cl FromQString(const QString& text) {
    return String_cl(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<size_t>(text.size())));
}

// A member that is null counts as present and is refused. The code below takes a section with
// toObject, which gives an empty object for a wrong type, and the next change would store that
// over the member.
bool IsObjectOrAbsent(const QJsonObject& root, const QString& member) {
    return !root.contains(member) || root.value(member).isObject();
}

} // namespace

bool SettingsDocument_cl::Parse(const QByteArray& bytes) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    QJsonObject root = document.object();
    if (!IsObjectOrAbsent(root, kCustom) || !IsObjectOrAbsent(root, kRecent))
        return false;
    // Assigned only after every check, so a failed parse leaves the earlier content.
    root_ = root;
    return true;
}

QByteArray SettingsDocument_cl::ToJson() const {
    return QJsonDocument(root_).toJson(QJsonDocument::Indented);
}

bool SettingsDocument_cl::GetCustom(const String_cl& key, String_cl& value) const {
    QJsonValue stored = root_.value(kCustom).toObject().value(ToQString(key));
    if (!stored.isString())
        return false;
    value = FromQString(stored.toString());
    return true;
}

void SettingsDocument_cl::SetCustom(const String_cl& key, const String_cl& value) {
    QJsonObject custom = root_.value(kCustom).toObject();
    custom.insert(ToQString(key), ToQString(value));
    root_.insert(kCustom, custom);
}

std::vector<String_cl> SettingsDocument_cl::GetRecords(const String_cl& key) const {
    const QJsonArray stored = root_.value(kRecent).toObject().value(ToQString(key)).toArray();
    std::vector<String_cl> records;
    for (const auto& item : stored) {
        if (static_cast<int>(records.size()) == kRecentLimit)
            break;
        if (!item.isString())
            continue;
        String_cl value = FromQString(item.toString());
        // The first of several equal values stays, which is the newest.
        if (std::find(records.begin(), records.end(), value) == records.end())
            records.push_back(std::move(value));
    }
    return records;
}

void SettingsDocument_cl::AddRecord(const String_cl& key, const String_cl& value) {
    std::vector<String_cl> records = GetRecords(key);
    std::erase(records, value);
    records.insert(records.begin(), value);
    // With 20 values stored, a new one makes 21 and the oldest, at the end, is dropped. A value
    // already stored was erased first, so the count stays 20.
    if (static_cast<int>(records.size()) > kRecentLimit)
        records.resize(kRecentLimit);

    QJsonArray list;
    for (const String_cl& record : records)
        list.append(ToQString(record));
    QJsonObject recent = root_.value(kRecent).toObject();
    recent.insert(ToQString(key), list);
    root_.insert(kRecent, recent);
}

} // namespace Storage_ns
