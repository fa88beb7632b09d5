#include "platform/qt/ListBoxControl.h"

#include "platform/qt/QtText.h"
#include "platform/text/SortedRows.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QKeyEvent>
#include <QMetaObject>
#include <QStyledItemDelegate>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

namespace Platform_ns {

namespace {

// The unit at position at of a text's sort key: the text in Unicode's simple
// case folding, which makes the order case-insensitive. A character whose
// folding would leave its plane (none does) keeps its own units, so the key has
// exactly the text's length. Computed where two texts differ rather than kept,
// so that an entry holds its text once.
char16_t KeyUnitAt(std::u16string_view text, std::size_t at) {
    const char16_t unit = text[at];
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 0x20) : unit;
    const bool pairStart =
        QChar::isHighSurrogate(unit) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1]);
    const bool pairEnd =
        QChar::isLowSurrogate(unit) && at > 0 && QChar::isHighSurrogate(text[at - 1]);
    if (pairStart || pairEnd) {
        const char16_t high = pairStart ? unit : text[at - 1];
        const char16_t low = pairStart ? text[at + 1] : unit;
        const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(high, low));
        if (!QChar::requiresSurrogates(folded))
            return unit;
        return pairStart ? QChar::highSurrogate(folded) : QChar::lowSurrogate(folded);
    }
    const char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(unit));
    return QChar::requiresSurrogates(folded) ? unit : static_cast<char16_t>(folded);
}

// The first of the first count positions where two texts hold different units,
// or count. Paths in one list share long beginnings (the same folders), so
// four units are compared at a time; where four differ, the lowest differing
// bit of the two words tells which unit differs first (the word holds the
// first unit in its low bits on a little-endian machine, in its high bits
// otherwise).
std::size_t FirstDifference(std::u16string_view left, std::u16string_view right,
                            std::size_t count) {
    constexpr std::size_t kUnitsPerWord = sizeof(std::uint64_t) / sizeof(char16_t);
    constexpr int kUnitBits = 16;
    std::size_t at = 0;
    for (; at + kUnitsPerWord <= count; at += kUnitsPerWord) {
        std::uint64_t leftUnits;
        std::uint64_t rightUnits;
        std::memcpy(&leftUnits, left.data() + at, sizeof leftUnits);
        std::memcpy(&rightUnits, right.data() + at, sizeof rightUnits);
        const std::uint64_t differing = leftUnits ^ rightUnits;
        if (differing == 0)
            continue;
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(differing)
                                                                   : std::countl_zero(differing);
        return at + static_cast<std::size_t>(bit / kUnitBits);
    }
    while (at < count && left[at] == right[at])
        ++at;
    return at;
}

// Compares the sort keys of two texts: negative, zero or positive. Equal units
// give equal key units, except a high surrogate, whose key unit depends on the
// low one after it; so the keys are looked at only from where the texts differ,
// one unit earlier when that unit is a high surrogate.
int CompareKeys(std::u16string_view left, std::u16string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    std::size_t at = FirstDifference(left, right, common);
    if (at > 0 && QChar::isHighSurrogate(left[at - 1]))
        --at;
    for (; at < common; ++at) {
        if (left[at] == right[at] && !QChar::isHighSurrogate(left[at]))
            continue;
        const char16_t leftKey = KeyUnitAt(left, at);
        const char16_t rightKey = KeyUnitAt(right, at);
        if (leftKey != rightKey)
            return leftKey < rightKey ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

// A cheap stand-in for the painted width of a text, in narrow characters: wide
// (East Asian) characters count twice. Measuring every entry with the font
// would cost more than sorting it.
int WidthEstimate(std::u16string_view text) {
    int width = 0;
    for (char16_t unit : text) {
        if (QChar::isLowSurrogate(unit))
            continue;
        width += unit >= 0x1100 ? 2 : 1;
    }
    return width;
}

// How many units at the start the text shares with first, at most limit. The
// key unit of a high surrogate depends on the unit after it, so a shared part
// never ends with one.
std::size_t SharedWith(std::u16string_view first, std::u16string_view text, std::size_t limit) {
    std::size_t shared = FirstDifference(first, text, std::min({limit, text.size(), first.size()}));
    if (shared > 0 && QChar::isHighSurrogate(first[shared - 1]))
        --shared;
    return shared;
}

// Four key units of a text from unit from on, the first in the highest bits
// and 0 past the end of the text: comparing two such numbers compares the key
// units, a text that ends first coming first, as CompareKeys does.
std::uint64_t KeyWord(std::u16string_view text, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t at = from; at < from + 4; ++at)
        word = word << 16 | (at < text.size() ? KeyUnitAt(text, at) : 0u);
    return word;
}

// The key units of a window of an entry's text, ten of them (two words of
// four and two more), and where the entry came in: 24 bytes, so that the
// windows of a million entries, which the sort moves many times over, take
// no more room than they must.
struct KeyWindow {
    std::uint64_t first;
    std::uint64_t second;
    std::uint32_t last;
    std::uint32_t index;
};

KeyWindow WindowOf(std::u16string_view text, std::size_t from, std::size_t index) {
    constexpr int kTwoUnitsBits = 32;
    return {KeyWord(text, from), KeyWord(text, from + 4),
            static_cast<std::uint32_t>(KeyWord(text, from + 8) >> kTwoUnitsBits),
            static_cast<std::uint32_t>(index)};
}

// True when the window of left comes before that of right.
bool WindowBefore(const KeyWindow& left, const KeyWindow& right) {
    if (left.first != right.first)
        return left.first < right.first;
    if (left.second != right.second)
        return left.second < right.second;
    return left.last < right.last;
}

bool SameWindow(const KeyWindow& left, const KeyWindow& right) {
    return left.first == right.first && left.second == right.second && left.last == right.last;
}

// The windows of a batch's entries, and the first of the entries expected to
// be painted widest, found while the texts are read for their windows: a
// large drop's texts lie all over memory, and each further walk through them
// costs as much again.
struct BatchWindows {
    std::vector<KeyWindow> windows;
    std::size_t widest = 0;
};

// A batch's entries in list order, by their indexes, and the first of the
// widest.
struct SortedBatch {
    std::vector<std::uint32_t> order;
    std::size_t widest = 0;
};

// The windows of the entries' texts in the order given, from the key unit
// where the texts start to differ (a drop's paths share their folders). That
// unit is guessed from the first few texts and checked for each text as its
// window is made, so that each text is read once; should some share less, the
// windows are made once more from the least any shares.
BatchWindows WindowsOf(const std::vector<ListBoxControl::LentEntry>& entries) {
    constexpr std::size_t kGuessedFrom = 64;
    const std::u16string_view first = entries.front().text;
    std::size_t guess = first.size();
    for (std::size_t index = 0; index < std::min(entries.size(), kGuessedFrom); ++index)
        guess = SharedWith(first, entries[index].text, guess);
    BatchWindows batch;
    batch.windows.reserve(entries.size());
    for (std::size_t shared = guess;; shared = guess) {
        batch.windows.clear();
        int widestWidth = -1;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const std::u16string_view text = entries[index].text;
            guess = SharedWith(first, text, guess);
            batch.windows.push_back(WindowOf(text, shared, index));
            const int width = WidthEstimate(text);
            if (width > widestWidth) {
                widestWidth = width;
                batch.widest = index;
            }
        }
        if (guess == shared)
            return batch;
    }
}

// True when no entry comes before the one given ahead of it: the order given
// is then the list's order already, as for the sorted listing some programs
// hand over. Neighbours in the order given mostly lie near each other in
// memory, so the look at their texts is cheap.
bool AlreadyInOrder(const std::vector<KeyWindow>& windows,
                    const std::vector<ListBoxControl::LentEntry>& entries) {
    for (std::size_t at = 1; at < windows.size(); ++at) {
        const KeyWindow& before = windows[at - 1];
        const KeyWindow& window = windows[at];
        if (WindowBefore(window, before))
            return false;
        if (SameWindow(window, before) &&
            CompareKeys(entries[window.index].text, entries[before.index].text) < 0)
            return false;
    }
    return true;
}

// The entries in list order, entries with equal texts in the order given.
// They are sorted by the window of ten key units where the texts start to
// differ, and only each run of equal windows then by its whole texts: most
// comparisons need not reach the texts, which for a large drop lie all over
// memory, and those that do keep to a few texts at a time (files of one
// folder), which stay in the cache while their run is sorted. Sorting by the
// window, then each run of equal windows, both stably, gives exactly the
// order of one stable sort by window and text.
SortedBatch SortedOrder(const std::vector<ListBoxControl::LentEntry>& entries) {
    BatchWindows batch = WindowsOf(entries);
    std::vector<KeyWindow>& windows = batch.windows;
    if (!AlreadyInOrder(windows, entries)) {
        std::stable_sort(windows.begin(), windows.end(), WindowBefore);
        for (auto run = windows.begin(); run != windows.end();) {
            auto runEnd = std::find_if_not(run + 1, windows.end(), [&run](const KeyWindow& window) {
                return SameWindow(window, *run);
            });
            if (runEnd - run > 1) {
                // The run's texts are fetched together before the sort
                // compares them one after another.
                for (auto window = run; window != runEnd; ++window)
                    __builtin_prefetch(entries[window->index].text.data());
                std::stable_sort(
                    run, runEnd, [&entries](const KeyWindow& left, const KeyWindow& right) {
                        return CompareKeys(entries[left.index].text, entries[right.index].text) < 0;
                    });
            }
            run = runEnd;
        }
    }
    // The indexes alone, an eighth of the windows' room, go on to the merge.
    SortedBatch sorted{{}, batch.widest};
    sorted.order.reserve(windows.size());
    for (const KeyWindow& window : windows)
        sorted.order.push_back(window.index);
    return sorted;
}

using Row = SortedRows::Row;

// New entries in key order, as SortedRows::Merge takes them: each entry's row
// is made where the merge writes it, with no list of rows in between.
struct SortedEntries {
    std::vector<ListBoxControl::LentEntry>& entries;
    const std::vector<std::uint32_t>& order;

    std::size_t Size() const { return order.size(); }
    std::u16string_view Text(std::size_t at) const { return entries[order[at]].text; }
    Row Take(std::size_t at) {
        ListBoxControl::LentEntry& entry = entries[order[at]];
        return Row{entry.text, std::move(entry.value)};
    }
};

} // namespace

// The entries, and what of them the view has been told. Additions reach the
// view in one notification per batch, from the event queue; until then the view
// keeps seeing the number of rows it was last told, which is always safe to
// read (the list only grew meanwhile).
class ListBoxControl::Model : public QAbstractListModel {
public:
    explicit Model(const ListBoxControl& control) : control_(control) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : published_;
    }

    // The display text, which is also what a screen reader reads as the
    // entry's name; and what it reads after it, as the control describes it.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= published_)
            return {};
        const Row* row = At(index.row());
        if (row == nullptr)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromUtf16(row->text.data(), static_cast<qsizetype>(row->text.size()));
        case Qt::AccessibleDescriptionRole:
            return ToQString(control_.EntryDescription(index.row()));
        case Qt::DecorationRole:
            return control_.IconOf(control_.KindOf(index.row()));
        case Qt::ForegroundRole:
            if (control_.KindOf(index.row()) == EntryKind::Missing)
                return control_.palette().brush(QPalette::Disabled, QPalette::Text);
            return {};
        case Qt::ToolTipRole: {
            std::u16string tip = control_.EntryToolTip(index.row());
            return tip.empty() ? QVariant() : QVariant(ToQString(tip));
        }
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    int Count() const { return static_cast<int>(rows_.Size()); }

    // Sorts the new entries and merges them in one pass: cheaper than finding
    // each one's place, the more so the more there are.
    bool AddLent(std::vector<LentEntry> entries) {
        if (entries.empty())
            return true;
        if (entries.size() > static_cast<std::size_t>(INT_MAX - Count()))
            return false;
        // Where a single entry goes, for the view: after the equal ones.
        const std::size_t single = entries.size() == 1 ? rows_.UpperBound(entries.front().text) : 0;
        std::size_t widest = 0;
        try {
            const SortedBatch batch = SortedOrder(entries);
            widest = batch.widest;
            SortedEntries added{entries, batch.order};
            rows_.Merge(added);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The view stays valid: the value that holds the text is listed now.
        // The first of the batch's widest is the one a walk through the batch
        // would note.
        NoteWidth(entries[widest].text);
        NoteAdded(static_cast<int>(single), static_cast<int>(entries.size()));
        return true;
    }

    void ForEach(const std::function<void(const Row& row)>& visit) const { rows_.ForEach(visit); }

    const Row* At(int index) const {
        if (index < 0 || index >= Count())
            return nullptr;
        return &rows_.At(static_cast<std::size_t>(index));
    }

    Row* At(int index) {
        if (index < 0 || index >= Count())
            return nullptr;
        return &rows_.At(static_cast<std::size_t>(index));
    }

    bool Remove(int index) {
        if (index < 0 || index >= Count())
            return false;
        Publish();
        beginRemoveRows(QModelIndex(), index, index);
        Erase(index);
        published_ = Count();
        endRemoveRows();
        return true;
    }

    // Several entries at once: one reset of the view rather than one removal
    // each, which would cost the view a pass over its selection per entry.
    void RemoveSeveral(std::vector<int> indexes) {
        if (indexes.size() == 1) {
            Remove(indexes.front());
            return;
        }
        std::sort(indexes.begin(), indexes.end());
        beginResetModel();
        rows_.EraseSeveral(indexes, [this](const Row& row) { NoteRemoved(row.text); });
        published_ = Count();
        pendingAdds_ = 0;
        endResetModel();
    }

    void Clear() {
        beginResetModel();
        rows_.Clear();
        published_ = 0;
        pendingAdds_ = 0;
        widest_.clear();
        widestWidth_ = 0;
        widestStale_ = false;
        endResetModel();
    }

    // Tells the view about the additions since the last time.
    void Publish() {
        if (pendingAdds_ == 0)
            return;
        if (pendingAdds_ == 1) {
            // A single entry keeps the view's selection and scroll position.
            beginInsertRows(QModelIndex(), lastAddedRow_, lastAddedRow_);
            published_ = Count();
            endInsertRows();
        } else {
            beginResetModel();
            published_ = Count();
            endResetModel();
        }
        pendingAdds_ = 0;
    }

    // Every entry's icon, colour, tooltip and description may have changed.
    void NoteStatesChanged() {
        if (published_ == 0)
            return;
        emit dataChanged(index(0), index(published_ - 1),
                         {Qt::DecorationRole, Qt::ForegroundRole, Qt::ToolTipRole,
                          Qt::AccessibleDescriptionRole});
    }

    // The entry expected to be painted widest: it sets the width of every row,
    // and so the reach of the horizontal scroll bar.
    const std::u16string& WidestText() const {
        if (widestStale_)
            FindWidest();
        return widest_;
    }

private:
    void Erase(int index) {
        NoteRemoved(rows_.At(static_cast<std::size_t>(index)).text);
        rows_.Erase(static_cast<std::size_t>(index));
    }

    void NoteRemoved(std::u16string_view text) {
        if (text == widest_)
            widestStale_ = true;
    }

    // count entries were added; index is where the last of them went.
    void NoteAdded(int index, int count) {
        if (pendingAdds_ == 0)
            QMetaObject::invokeMethod(
                this, [this] { Publish(); }, Qt::QueuedConnection);
        pendingAdds_ += count;
        lastAddedRow_ = index;
    }

    void NoteWidth(std::u16string_view text) {
        int width = WidthEstimate(text);
        if (!widestStale_ && width > widestWidth_) {
            widest_ = text;
            widestWidth_ = width;
        }
    }

    void FindWidest() const {
        widest_.clear();
        widestWidth_ = 0;
        rows_.ForEach([this](const Row& row) {
            int width = WidthEstimate(row.text);
            if (width > widestWidth_) {
                widest_ = row.text;
                widestWidth_ = width;
            }
        });
        widestStale_ = false;
    }

    const ListBoxControl& control_;
    SortedRows rows_{CompareKeys};
    int published_ = 0;
    // Additions the view has not been told of; more than INT_MAX cannot be
    // listed, so an int holds them.
    int pendingAdds_ = 0;
    int lastAddedRow_ = 0;
    mutable std::u16string widest_;
    mutable int widestWidth_ = 0;
    mutable bool widestStale_ = false;
};

// Rows are as wide as the widest entry, so every entry can be scrolled into
// view; with uniform rows the view asks one sample row for its size.
class ListBoxControl::Delegate : public QStyledItemDelegate {
public:
    Delegate(const Model& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text = ToQString(model_.WidestText());
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget);
    }

private:
    const Model& model_;
};

ListBoxControl::ListBoxControl(QWidget* parent)
    : QListView(parent), model_(std::make_unique<Model>(*this)) {
    setModel(model_.get());
    setItemDelegate(new Delegate(*model_, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    // The entries' icons as small as the desktop draws them in lists, so that
    // a row stays as high as its text.
    const int iconSide = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(iconSide, iconSide));
}

ListBoxControl::~ListBoxControl() {
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

int ListBoxControl::GetCount() const {
    return model_->Count();
}

std::u16string ListBoxControl::GetText(int index) const {
    const Row* row = model_->At(index);
    return row != nullptr ? std::u16string(row->text) : std::u16string();
}

std::vector<int> ListBoxControl::SelectedIndexes() const {
    std::vector<int> indexes;
    for (const QModelIndex& selected : selectionModel()->selectedRows())
        indexes.push_back(selected.row());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

bool ListBoxControl::AddLentEntries(std::vector<LentEntry> entries) {
    const bool any = !entries.empty();
    if (!model_->AddLent(std::move(entries)))
        return false;
    if (any)
        emit EntriesChanged();
    return true;
}

void ListBoxControl::ForEachEntryView(
    const std::function<void(std::u16string_view text, const Value* value)>& visit) const {
    model_->ForEach([&visit](const Row& row) { visit(row.text, row.value.get()); });
}

const ListBoxControl::Value* ListBoxControl::ItemValue(int index) const {
    const Row* row = model_->At(index);
    return row != nullptr ? row->value.get() : nullptr;
}

bool ListBoxControl::DeleteString(int index) {
    if (!model_->Remove(index))
        return false;
    emit EntriesChanged();
    return true;
}

void ListBoxControl::DeleteStrings(std::vector<int> indexes) {
    if (indexes.empty())
        return;
    model_->RemoveSeveral(std::move(indexes));
    emit EntriesChanged();
}

void ListBoxControl::ResetContent() {
    const bool had = model_->Count() > 0;
    model_->Clear();
    if (had)
        emit EntriesChanged();
}

const QIcon& ListBoxControl::IconOf(EntryKind kind) const {
    QIcon& icon = icons_[static_cast<int>(kind)];
    if (!icon.isNull())
        return icon;
    // The provider asks the desktop's icon theme and falls back to Qt's own.
    QFileIconProvider provider;
    switch (kind) {
    case EntryKind::Folder:
        icon = provider.icon(QAbstractFileIconProvider::Folder);
        break;
    case EntryKind::Link:
        icon = QIcon::fromTheme(QStringLiteral("inode-symlink"),
                                style()->standardIcon(QStyle::SP_FileLinkIcon));
        break;
    case EntryKind::Missing:
        icon = QIcon::fromTheme(QStringLiteral("image-missing"),
                                style()->standardIcon(QStyle::SP_MessageBoxWarning));
        break;
    case EntryKind::File:
    case EntryKind::Unknown:
        icon = provider.icon(QAbstractFileIconProvider::File);
        break;
    }
    return icon;
}

void ListBoxControl::RefreshEntries() {
    model_->NoteStatesChanged();
}

void ListBoxControl::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        QRect current = visualRect(currentIndex());
        QPoint at = viewport()->mapTo(this, current.isValid() ? current.center() : QPoint(0, 0));
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        QApplication::sendEvent(this, &request);
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace Platform_ns
