#include "platform/qt/ListBoxControl.h"

#include "platform/qt/QtText.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QStyledItemDelegate>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <new>

namespace Platform_ns {

namespace {

// The unit at position at of a text's sort key: the text in Unicode's simple
// case folding, which makes the order case-insensitive. A character whose
// folding would leave its plane (none does) keeps its own units, so the key has
// exactly the text's length. Computed where two texts differ rather than kept,
// so that an entry holds its text once.
char16_t KeyUnitAt(const std::u16string& text, std::size_t at) {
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

// Compares the sort keys of two texts: negative, zero or positive. Equal units
// give equal key units, except a high surrogate, whose key unit depends on the
// low one after it; so the keys are looked at only where the texts differ.
int CompareKeys(const std::u16string& left, const std::u16string& right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t at = 0; at < common; ++at) {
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
int WidthEstimate(const std::u16string& text) {
    int width = 0;
    for (char16_t unit : text) {
        if (QChar::isLowSurrogate(unit))
            continue;
        width += unit >= 0x1100 ? 2 : 1;
    }
    return width;
}

// Entries are ordered by their folded text, then by the order they came in.
struct EntryKey {
    std::u16string text;
    std::uint64_t sequence;
};

struct EntryKeyLess {
    bool operator()(const EntryKey& left, const EntryKey& right) const {
        int compared = CompareKeys(left.text, right.text);
        return compared != 0 ? compared < 0 : left.sequence < right.sequence;
    }
};

struct Entry {
    Entry() = default;
    // The tree copies an entry into its node when inserting it, before any
    // value is attached: a copy is empty, so a value keeps its one owner.
    Entry(const Entry&) {}
    Entry& operator=(const Entry&) = delete;

    std::unique_ptr<ListBoxControl::Value> value;
};

// A balanced tree that also knows the rank of each entry, so that both "index
// of the new entry" and "entry at index" cost O(log n).
using EntryTree = __gnu_pbds::tree<EntryKey, Entry, EntryKeyLess, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;
using Row = EntryTree::value_type;

} // namespace

// The entries, and what of them the view has been told. Additions reach the
// view in one notification per batch, from the event queue; until then the view
// keeps seeing the number of rows it was last told, which is always safe to
// read (the list only grew meanwhile).
class ListBoxControl::Model : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : published_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= published_)
            return {};
        const Row* row = At(index.row());
        return row != nullptr ? QVariant(ToQString(row->first.text)) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    int Count() const { return static_cast<int>(entries_.size()); }

    int Add(const std::u16string& text) {
        if (Count() == INT_MAX)
            return -1;
        try {
            EntryKey key{text, nextSequence_};
            int index = static_cast<int>(entries_.order_of_key(key));
            entries_.insert({std::move(key), Entry()});
            ++nextSequence_;
            NoteWidth(text);
            NoteAdded(index);
            return index;
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }

    template <typename Visit> void ForEach(const Visit& visit) const {
        for (const Row& row : entries_)
            visit(row);
    }

    const Row* At(int index) const {
        if (index < 0 || index >= Count())
            return nullptr;
        return &*entries_.find_by_order(static_cast<std::size_t>(index));
    }

    Row* At(int index) {
        if (index < 0 || index >= Count())
            return nullptr;
        return &*entries_.find_by_order(static_cast<std::size_t>(index));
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
        std::sort(indexes.begin(), indexes.end(), std::greater<>());
        beginResetModel();
        for (int index : indexes)
            Erase(index);
        published_ = Count();
        pendingAdds_ = 0;
        endResetModel();
    }

    void Clear() {
        beginResetModel();
        entries_.clear();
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

    // The entry expected to be painted widest: it sets the width of every row,
    // and so the reach of the horizontal scroll bar.
    const std::u16string& WidestText() const {
        if (widestStale_)
            FindWidest();
        return widest_;
    }

private:
    void Erase(int index) {
        auto position = entries_.find_by_order(static_cast<std::size_t>(index));
        if (position->first.text == widest_)
            widestStale_ = true;
        entries_.erase(position);
    }

    void NoteAdded(int index) {
        if (pendingAdds_ == 0)
            QMetaObject::invokeMethod(
                this, [this] { Publish(); }, Qt::QueuedConnection);
        ++pendingAdds_;
        lastAddedRow_ = index;
    }

    void NoteWidth(const std::u16string& text) {
        int width = WidthEstimate(text);
        if (!widestStale_ && width > widestWidth_) {
            widest_ = text;
            widestWidth_ = width;
        }
    }

    void FindWidest() const {
        widest_.clear();
        widestWidth_ = 0;
        for (const Row& row : entries_) {
            int width = WidthEstimate(row.first.text);
            if (width > widestWidth_) {
                widest_ = row.first.text;
                widestWidth_ = width;
            }
        }
        widestStale_ = false;
    }

    EntryTree entries_;
    std::uint64_t nextSequence_ = 0;
    int published_ = 0;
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
    : QListView(parent), model_(std::make_unique<Model>()) {
    setModel(model_.get());
    setItemDelegate(new Delegate(*model_, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

ListBoxControl::~ListBoxControl() {
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

int ListBoxControl::AddString(const std::u16string& text) {
    return model_->Add(text);
}

int ListBoxControl::GetCount() const {
    return model_->Count();
}

std::u16string ListBoxControl::GetText(int index) const {
    const Row* row = model_->At(index);
    return row != nullptr ? row->first.text : std::u16string();
}

void ListBoxControl::ForEachText(
    const std::function<void(const std::u16string& text)>& visit) const {
    model_->ForEach([&visit](const Row& row) { visit(row.first.text); });
}

std::vector<int> ListBoxControl::SelectedIndexes() const {
    std::vector<int> indexes;
    for (const QModelIndex& selected : selectionModel()->selectedRows())
        indexes.push_back(selected.row());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

bool ListBoxControl::SetItemData(int index, std::unique_ptr<Value> value) {
    Row* row = model_->At(index);
    if (row == nullptr)
        return false;
    row->second.value = std::move(value);
    return true;
}

const ListBoxControl::Value* ListBoxControl::ItemValue(int index) const {
    const Row* row = model_->At(index);
    return row != nullptr ? row->second.value.get() : nullptr;
}

bool ListBoxControl::DeleteString(int index) {
    return model_->Remove(index);
}

void ListBoxControl::DeleteStrings(std::vector<int> indexes) {
    if (!indexes.empty())
        model_->RemoveSeveral(std::move(indexes));
}

void ListBoxControl::ResetContent() {
    model_->Clear();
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
