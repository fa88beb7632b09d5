#include "platform/qt/ShellDrop.h"

#include <QMimeData>
#include <QUrl>

namespace Platform_ns {

ShellDrop::ShellDrop(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        paths_.emplace_back(reinterpret_cast<const char16_t*>(path.utf16()),
                            static_cast<std::size_t>(path.size()));
    }
}

bool ShellDrop::CarriesFiles(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

std::u16string ShellDrop::GetPath(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return paths_[static_cast<std::size_t>(index)];
}

void ShellDrop::Release() {
    paths_.clear();
    paths_.shrink_to_fit();
    released_ = true;
}

} // namespace Platform_ns
