#include "platform/qt/Pickers.h"

#include "platform/qt/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace Platform_ns {

namespace {

QWidget* OwnerWidget(const PickerRequest& request) {
    return static_cast<QWidget*>(request.owner);
}

// No trailing '/', except for the root itself.
QString WithoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// A starting folder as the file system reads it: a backslash is a separator
// (stored folders such as the output folder end with one).
QString StartFolder(const PickerRequest& request) {
    return ToQString(request.start).replace(u'\\', u'/');
}

std::u16string RealChooseFolder(const PickerRequest& request) {
    QString start = request.start.empty() ? QDir::currentPath() : StartFolder(request);
    QString chosen = QFileDialog::getExistingDirectory(
        OwnerWidget(request), ToQString(request.title), start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return {};
    return ToU16(WithoutTrailingSlash(chosen));
}

std::u16string RealChooseFileToOpen(const PickerRequest& request) {
    // getOpenFileName accepts existing files only.
    return ToU16(QFileDialog::getOpenFileName(OwnerWidget(request), QString(), StartFolder(request),
                                              ToQtFilter(request.filter)));
}

// The extension a Qt filter entry such as "Shell 脚本 (*.sh)" names, or fallback
// when its first pattern is not of the form "*.ext".
QString ExtensionOf(const QString& entry, const QString& fallback) {
    qsizetype open = entry.lastIndexOf(u'(');
    QString pattern = entry.mid(open + 1).section(u' ', 0, 0).remove(u')');
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.size() < 3 ||
        pattern.indexOf(u'*', 2) >= 0)
        return fallback;
    return pattern.mid(2);
}

SaveChoice RealChooseFileToSave(const PickerRequest& request) {
    QFileDialog dialog(OwnerWidget(request), QString(), StartFolder(request),
                       ToQtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString firstExtension = ToQString(request.defaultExtension);
    dialog.setDefaultSuffix(firstExtension);
    // A name typed without an extension gets the chosen type's.
    const QStringList types = dialog.nameFilters();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &types, &firstExtension](const QString& entry) {
                         dialog.setDefaultSuffix(types.indexOf(entry) <= 0
                                                     ? firstExtension
                                                     : ExtensionOf(entry, firstExtension));
                     });
    // Qt's own dialog appends the default extension before it asks whether to
    // replace an existing file; a native one may ask about the name as typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    return SaveChoice(ToU16(chosen.first()), static_cast<int>(std::max<qsizetype>(
                                                 0, types.indexOf(dialog.selectedNameFilter()))));
}

std::vector<std::u16string> RealChooseFilesToOpen(const PickerRequest& request) {
    // getOpenFileNames accepts existing files only.
    const QStringList chosen =
        QFileDialog::getOpenFileNames(OwnerWidget(request), ToQString(request.title),
                                      StartFolder(request), ToQtFilter(request.filter));
    std::vector<std::u16string> paths;
    for (const QString& path : chosen)
        paths.push_back(ToU16(path));
    return paths;
}

Pickers& Installed() {
    static Pickers pickers;
    return pickers;
}

template <typename Result>
Result Pick(const std::function<Result(const PickerRequest&)>& replacement,
            Result (*real)(const PickerRequest&), const PickerRequest& request) {
    // Copy first: a replacement may install another while it runs.
    std::function<Result(const PickerRequest&)> picker = replacement;
    return picker ? picker(request) : real(request);
}

// "desc (*.bat)" stays; "desc" becomes "desc (*.bat)". Patterns separated by ';'
// are separated by spaces in Qt's filters.
QString QtFilterEntry(const QString& description, QString patterns) {
    patterns.replace(u';', u' ');
    patterns = patterns.simplified();
    QString suffix = QStringLiteral("(") + patterns + QStringLiteral(")");
    if (description.trimmed().endsWith(suffix))
        return description.trimmed();
    QString entry = description.trimmed();
    if (!entry.isEmpty())
        entry += u' ';
    return entry + suffix;
}

} // namespace

std::u16string PickFolder(const PickerRequest& request) {
    return Pick(Installed().chooseFolder, RealChooseFolder, request);
}

std::u16string PickFileToOpen(const PickerRequest& request) {
    return Pick(Installed().chooseFileToOpen, RealChooseFileToOpen, request);
}

std::u16string PickFileToSave(const PickerRequest& request) {
    return PickFileAndTypeToSave(request).path;
}

SaveChoice PickFileAndTypeToSave(const PickerRequest& request) {
    return Pick(Installed().chooseFileToSave, RealChooseFileToSave, request);
}

std::vector<std::u16string> PickFilesToOpen(const PickerRequest& request) {
    // Copied first, as in Pick.
    std::function<std::vector<std::u16string>(const PickerRequest&)> picker =
        Installed().chooseFilesToOpen;
    return picker ? picker(request) : RealChooseFilesToOpen(request);
}

Pickers SetPickers(Pickers pickers) {
    Pickers previous = std::move(Installed());
    Installed() = std::move(pickers);
    return previous;
}

QString ToQtFilter(const std::u16string& filter) {
    const QStringList parts = ToQString(filter).split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& patterns = parts[i + 1];
        if (patterns.trimmed().isEmpty())
            continue;
        entries << QtFilterEntry(parts[i], patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace Platform_ns
