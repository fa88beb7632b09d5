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

// Writes one code unit as two bytes, high byte first, so that comparing the
// bytes (memcmp, as std::string does) orders the units by value.
char* PutUnit(char* out, char16_t unit) {
    out[0] = static_cast<char>(unit >> 8);
    out[1] = static_cast<char>(unit & 0xFF);
    return out + 2;
}

// The sort key of a text: the text in Unicode's simple case folding, which makes
// the order case-insensitive, as bytes that compare quickly. A character whose
// folding would leave its plane (none does) keeps its own units, so the key has
// exactly two bytes per unit.
std::string SortKey(const std::u16string& text) {
    std::string key(text.size() * 2, '\0');
    char* out = key.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit < 0x80) {
            out = PutUnit(out, (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 0x20)
                                                              : unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1])) {
            char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1]));
            bool astral = QChar::requiresSurrogates(folded);
            out = PutUnit(out, astral ? QChar::highSurrogate(folded) : unit);
            out = PutUnit(out, astral ? QChar::lowSurrogate(folded) : text[i + 1]);
            ++i;
        } else {
            char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(unit));
            out = PutUnit(out,
                          QChar::requiresSurrogates(folded) ? unit : static_cast<char16_t>(folded));
        }
    }
    return key;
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
    std::string sortKey;
    std::uint64_t sequence;
};

struct EntryKeyLess {
    bool operator()(const EntryKey& left, const EntryKey& right) const {
        int compared = left.sortKey.compare(right.sortKey);
        return compared != 0 ? compared < 0 : left.sequence < right.sequence;
    }
};

struct Entry {
    explicit Entry(std::u16string entryText) : text(std::move(entryText)) {}
    // The tree copies an entry into its node when inserting it, before any
    // value is attached: a copy takes the text alone, so a value keeps its one
    // owner.
    Entry(const Entry& other) : text(other.text) {}
    Entry& operator=(const Entry&) = delete;

    std::u16string text;
    std::unique_ptr<ListBoxControl::Value> value;
};

// A balanced tree that also knows the rank of each entry, so that both "index
// of the new entry" and "entry at index" cost O(log n).
using EntryTree = __gnu_pbds::tree<EntryKey, Entry, EntryKeyLess, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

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
        const Entry* entry = At(index.row());
        return entry != nullptr ? QVariant(ToQString(entry->text)) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    int Count() const { return static_cast<int>(entries_.size()); }

    int Add(const std::u16string& text) {
        if (Count() == INT_MAX)
            return -1;
        try {
            EntryKey key{SortKey(text), nextSequence_};
            int index = static_cast<int>(entries_.order_of_key(key));
            entries_.insert({std::move(key), Entry(text)});
            ++nextSequence_;
            NoteWidth(text);
            NoteAdded(index);
            return index;
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }

    const Entry* At(int index) const {
        if (index < 0 || index >= Count())
            return nullptr;
        return &entries_.find_by_order(static_cast<std::size_t>(index))->second;
    }

    Entry* At(int index) {
        if (index < 0 || index >= Count())
            return nullptr;
        return &entries_.find_by_order(static_cast<std::size_t>(index))->second;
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
        if (position->second.text == widest_)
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
        for (const auto& [key, entry] : entries_) {
            int width = WidthEstimate(entry.text);
            if (width > widestWidth_) {
                widest_ = entry.text;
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
    const Entry* entry = model_->At(index);
    return entry != nullptr ? entry->text : std::u16string();
}

std::vector<int> ListBoxControl::SelectedIndexes() const {
    std::vector<int> indexes;
    for (const QModelIndex& selected : selectionModel()->selectedRows())
        indexes.push_back(selected.row());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

bool ListBoxControl::SetItemData(int index, std::unique_ptr<Value> value) {
    Entry* entry = model_->At(index);
    if (entry == nullptr)
        return false;
    entry->value = std::move(value);
    return true;
}

const ListBoxControl::Value* ListBoxControl::ItemValue(int index) const {
    const Entry* entry = model_->At(index);
    return entry != nullptr ? entry->value.get() : nullptr;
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
