#pragma once
// The sorted list box: entries ordered case-insensitively by display text,
// entries with equal text in the order they were added, each carrying a
// pointer-sized value. A model/view list with uniform rows, so it holds 100,000
// entries and scrolls smoothly; adding costs O(log n) and the view is told once
// per batch of additions, not once per entry.
#include <QListView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform_ns {

class ListBoxControl : public QListView {
    Q_OBJECT
public:
    explicit ListBoxControl(QWidget* parent = nullptr);
    ~ListBoxControl() override;

    // Adds a text at its sorted place and returns the index it received, or -1
    // when the entry cannot be added. Virtual, like SetItemData, so that a
    // control that refuses entries can stand in for one out of memory.
    virtual int AddString(const std::u16string& text);
    int GetCount() const;
    // Text of entry index; empty for an index out of range.
    std::u16string GetText(int index) const;
    // Each entry's text and value in list order, in one walk: cheaper than
    // GetText for every index, which looks each one up in the sorted tree.
    void ForEachEntry(
        const std::function<void(const std::u16string& text, std::uintptr_t value)>& visit) const;
    // False for an index out of range.
    virtual bool SetItemData(int index, std::uintptr_t value);
    // 0 for an index out of range.
    std::uintptr_t GetItemData(int index) const;
    bool DeleteString(int index);
    void ResetContent();

    // Called once when the control goes away, before its entries are dropped, so
    // that an owner of the attached values can free them. (A subclass frees its
    // own in its destructor, which runs first.)
    void SetDestroyHandler(std::function<void()> handler);

    // Brings the view up to date with the entries added so far at once, rather
    // than from the event queue.
    void UpdateView();

private:
    class Model;
    class Delegate;
    std::unique_ptr<Model> model_;
    std::function<void()> destroyHandler_;
};

} // namespace Platform_ns
