/*
 * Turns the outcome of a list-writing command into the texts the user sees. The constructor takes
 * the finished counts and the names that did not arrive, and SetUpToDate() may add one more count
 * before the texts are asked for. GetState() decides between the two forms: SuccessLine() for a
 * command that is done, MakeReport() for one cancelled or only partly done. All texts are built
 * afresh on each call from the same stored values, so counts and names agree between the report's
 * first line, its short list and its details.
 */
#include "app/window/CommandEnding.h"

#include "platform/text/SizeText.h"
#include "platform/text/Translation.h"

#include <utility>

namespace App_ns {

using Platform_ns::FillIn;
using Platform_ns::GroupedNumber;
using Platform_ns::Tr;
using Platform_ns::TrN;

namespace {

// In UTF-16 these units are the second half of a pair, so a cut just before one would split a
// character.
bool IsTrailSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The count goes in twice for each message: callers give it to TrN, which picks the plural form,
// and here it fills %1 as grouped digits.
std::u16string Counted(const std::u16string& pattern, std::size_t count) {
    return FillIn(pattern, {GroupedNumber(count)});
}

} // namespace

CommandEnding::CommandEnding(Command command, std::size_t arrived, std::int64_t bytes,
                             std::u16string destination, PassedOverList notDone, bool cancelled)
    : command_(command), arrived_(arrived), bytes_(bytes), destination_(std::move(destination)),
      notDone_(std::move(notDone)), cancelled_(cancelled) {}

// Cancelling wins over the list of names: a cancelled command is Cancelled even when nothing is
// listed as not done.
CommandEnding::State CommandEnding::GetState() const {
    if (cancelled_)
        return State::Cancelled;
    return notDone_.IsEmpty() ? State::Done : State::Partly;
}

// There is no wording for Done: such a command would get the "not all" title, so the title is
// meant for when NeedsReport() is true. The two script commands have one title, whether cancelled
// or not.
std::u16string CommandEnding::Title() const {
    const bool cancelled = GetState() == State::Cancelled;
    switch (command_) {
    case Command::Copy:
        return cancelled ? Tr("CommandEnding", "已取消复制")
                         : Tr("CommandEnding", "复制未全部完成");
    case Command::Move:
        return cancelled ? Tr("CommandEnding", "已取消移动")
                         : Tr("CommandEnding", "移动未全部完成");
    case Command::Archive:
        return cancelled ? Tr("CommandEnding", "已取消保存压缩包")
                         : Tr("CommandEnding", "压缩包未包含全部文件");
    case Command::BatchFile:
        return Tr("CommandEnding", "批处理文件未包含全部路径");
    case Command::ShellScript:
        return Tr("CommandEnding", "脚本未包含全部路径");
    }
    // Reached only for a value outside the enumeration, since every enumerator returns above.
    return {};
}

std::u16string CommandEnding::ArrivedPiece() const {
    const auto n = static_cast<long long>(arrived_);
    switch (command_) {
    case Command::Copy:
        return Counted(TrN("CommandEnding", "已复制 %1 个", nullptr, n), arrived_);
    case Command::Move:
        return Counted(TrN("CommandEnding", "已移动 %1 个", nullptr, n), arrived_);
    case Command::Archive:
        return Counted(TrN("CommandEnding", "已存入 %1 个", nullptr, n), arrived_);
    case Command::BatchFile:
    case Command::ShellScript:
        return Counted(TrN("CommandEnding", "已写入 %1 个路径", nullptr, n), arrived_);
    }
    return {};
}

std::u16string CommandEnding::NotDonePiece() const {
    const std::size_t count = notDone_.Entries().size();
    const auto n = static_cast<long long>(count);
    switch (command_) {
    case Command::Copy:
        return Counted(TrN("CommandEnding", "未复制 %1 个", nullptr, n), count);
    case Command::Move:
        return Counted(TrN("CommandEnding", "未移动 %1 个", nullptr, n), count);
    case Command::Archive:
        return Counted(TrN("CommandEnding", "未存入 %1 个", nullptr, n), count);
    case Command::BatchFile:
    case Command::ShellScript:
        return Counted(TrN("CommandEnding", "未写入 %1 个", nullptr, n), count);
    }
    return {};
}

std::u16string CommandEnding::FirstLine() const {
    // Pieces in the order read; a count of files found already up to date
    // goes between what arrived and what did not.
    std::u16string line = ArrivedPiece();
    line += Tr("CommandEnding", "，");
    // A count set to 0 is still told; only one that was not set is left out.
    if (upToDate_) {
        const auto upToDate = static_cast<long long>(*upToDate_);
        line += Counted(TrN("CommandEnding", "%1 个已是最新", nullptr, upToDate), *upToDate_);
        line += Tr("CommandEnding", "，");
    }
    line += NotDonePiece();
    return line;
}

// With 8 names not done, the first 5 are written, each on its own line with its reason, and a last
// line tells of the other 3. With 5 or fewer there is no such line.
std::u16string CommandEnding::TextWithNames() const {
    std::u16string text = FirstLine();
    const auto& entries = notDone_.Entries();
    const std::size_t shown = std::min<std::size_t>(entries.size(), kNamesInText);
    for (std::size_t index = 0; index < shown; ++index) {
        text += u"\r\n";
        text += FillIn(Tr("FileTransfer", "%1（%2）"),
                       {ElidedInMiddle(entries[index].text.View(), kLongestNameInText),
                        entries[index].reason.Std()});
    }
    if (entries.size() > shown) {
        const std::size_t rest = entries.size() - shown;
        const auto n = static_cast<long long>(rest);
        text += u"\r\n";
        text += Counted(TrN("CommandEnding", "……另有 %1 个，见详细信息。", nullptr, n), rest);
    }
    return text;
}

// Names go in whole here, so one shortened in the report's text can still be read in full.
std::u16string CommandEnding::Details() const {
    std::u16string details;
    for (const PassedOverList::Entry& entry : notDone_.Entries()) {
        details += FillIn(Tr("FileTransfer", "%1（%2）"), {entry.text.Std(), entry.reason.Std()});
        details += u'\n';
    }
    return details;
}

Platform_ns::Report CommandEnding::MakeReport() const {
    return {Title(), TextWithNames(), Details()};
}

std::u16string CommandEnding::SuccessLine() const {
    const auto n = static_cast<long long>(arrived_);
    std::u16string what;
    switch (command_) {
    case Command::Copy:
        // A negative size means it was not told, and the brackets are then left out. A size of 0
        // is still shown. The other commands do not show a size at all.
        what = bytes_ < 0 ? Counted(TrN("CommandEnding", "已复制 %1 个文件", nullptr, n), arrived_)
                          : FillIn(TrN("CommandEnding", "已复制 %1 个文件（%2）", nullptr, n),
                                   {GroupedNumber(arrived_), Platform_ns::SizeText(bytes_)});
        break;
    case Command::Move:
        what = Counted(TrN("CommandEnding", "已移动 %1 个文件", nullptr, n), arrived_);
        break;
    case Command::Archive:
        what = Counted(TrN("CommandEnding", "已存入 %1 个文件", nullptr, n), arrived_);
        break;
    case Command::BatchFile:
    case Command::ShellScript:
        what = Counted(TrN("CommandEnding", "已写入 %1 个路径", nullptr, n), arrived_);
        break;
    }
    std::u16string line = FillIn(Tr("CommandEnding", "%1到 %2"), {what, destination_});
    if (upToDate_) {
        const auto upToDate = static_cast<long long>(*upToDate_);
        line += Counted(TrN("CommandEnding", "，%1 个文件已是最新", nullptr, upToDate), *upToDate_);
    }
    return line;
}

// For a copy or move the destination is itself the folder. Otherwise the file name is cut off:
// "/home/u/a.zip" gives "/home/u". For "/a.zip" the slash is at 0 and is kept, giving "/" rather
// than an empty text. A name without a slash gives an empty text.
std::u16string CommandEnding::FolderToOpen() const {
    if (command_ == Command::Copy || command_ == Command::Move)
        return destination_;
    const std::size_t slash = destination_.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    return destination_.substr(0, slash == 0 ? 1 : slash);
}

// Lengths are in UTF-16 units, and the "…" counts as one. For 100 units and most 60, head is 29
// and tail is 100 - 30 = 70, so 29 + 1 + 30 = 60 remain. A most below 3 leaves no room for a unit
// on each side, so the name comes back whole.
std::u16string CommandEnding::ElidedInMiddle(std::u16string_view name, std::size_t most) {
    if (name.size() <= most || most < 3)
        return std::u16string(name);
    std::size_t head = (most - 1) / 2;
    std::size_t tail = name.size() - (most - 1 - head);
    // Never half a character: a pair of surrogates stays whole or goes whole.
    if (IsTrailSurrogate(name[head]))
        --head;
    // The lead half was cut away with the middle, so its trail half goes too. Together with the
    // step above, the result can be up to two units shorter than most.
    if (IsTrailSurrogate(name[tail]))
        ++tail;
    return std::u16string(name.substr(0, head)) + u'…' + std::u16string(name.substr(tail));
}

} // namespace App_ns
