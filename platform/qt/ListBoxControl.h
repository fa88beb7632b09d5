#pragma once
// The sorted list box: entries ordered case-insensitively by display text,
// entries with equal text in the order they were added, each carrying a value
// the list owns. A model/view list with uniform rows, so it holds 100,000
// entries and scrolls smoothly. Entries are added in batches, as a drop or a
// loaded list brings them: a batch is sorted once and merged into the rows
// (SortedRows) in one pass. The view is told once per batch of additions, not
// once per entry.
#include "platform/files/EntryState.h"
#include "platform/text/SortedRows.h"

#include <QIcon>
#include <QListView>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform_ns {

class ListBoxControl : public QListView {
    Q_OBJECT
public:
    // What an entry may carry besides its text. The list owns it: removing the
    // entry, emptying the list and the control going away release it.
    using Value = SortedRows::Value;
    using ValuePtr = SortedRows::ValuePtr;

    // An entry whose text lives in its value: the list keeps no copy of it, so
    // an entry costs little more than its value. The text must stay unchanged
    // for as long as the value lives. Added by AddLentEntries.
    struct LentEntry {
        std::u16string_view text;
        ValuePtr value;
    };

    explicit ListBoxControl(QWidget* parent = nullptr);
    ~ListBoxControl() override;

    int GetCount() const;
    // Text of entry index; empty for an index out of range.
    std::u16string GetText(int index) const;
    // The indexes of the selected entries, in ascending order.
    std::vector<int> SelectedIndexes() const;

signals:
    // Entries were added or removed (once per call that changed the list).
    void EntriesChanged();

protected:
    // Adds entries at their sorted places; entries with equal texts come after
    // those listed already, in the order given. The view is told once. False,
    // with the list as before and the values released, when they cannot all be
    // added. Virtual, so that a control that refuses entries can stand in for
    // one out of memory.
    virtual bool AddLentEntries(std::vector<LentEntry> entries);
    // Null for an index out of range or an entry without a value.
    const Value* ItemValue(int index) const;
    // Each entry's text and value (null where it has none) in list order, in
    // one walk; the view is valid during its call only.
    void ForEachEntryView(
        const std::function<void(std::u16string_view text, const Value* value)>& visit) const;
    // Removes entry index and releases its value; false out of range.
    bool DeleteString(int index);
    // Removes the entries at the given distinct, in-range indexes at once.
    void DeleteStrings(std::vector<int> indexes);
    void ResetContent();

    // What a screen reader says of entry index after its text (such as what
    // kind of entry it is); empty by default. Asked whenever the reader reads
    // the entry, so it may change with the entry's state.
    virtual std::u16string EntryDescription(int index) const {
        (void)index;
        return {};
    }

    // What kind of thing entry index names, for its icon (from the desktop's
    // icon theme, Qt's own where the theme has none); a missing one is drawn
    // greyed. Unknown by default, drawn as a file.
    virtual EntryKind KindOf(int index) const {
        (void)index;
        return EntryKind::Unknown;
    }
    // The tooltip of entry index; empty for none.
    virtual std::u16string EntryToolTip(int index) const {
        (void)index;
        return {};
    }
    // Redraws the entries, whose states changed.
    void RefreshEntries();

    // The menu key and Shift+F10 ask for the context menu at the current entry.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    class Delegate;
    const QIcon& IconOf(EntryKind kind) const;

    std::unique_ptr<Model> model_;
    mutable QIcon icons_[5]; // by EntryKind, made when first shown
};

} // namespace Platform_ns
