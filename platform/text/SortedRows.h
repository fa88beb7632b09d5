#pragma once
// The rows of a sorted list in list order: ordered by a comparison of their
// texts' keys, rows with equal keys in the order they came in. Kept in blocks
// of at most kBlockSize rows, with the index each block starts at: a sorted
// batch is merged in one pass, a row is found by its index in two short
// searches, and a row costs its own few bytes alone, with no node of its own to
// allocate and chase. How texts compare is given, so the rows know nothing of
// any text library.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform_ns {

class SortedRows {
public:
    // What a row carries besides its text. The rows own it: removing the row,
    // emptying the rows and their going away release it.
    class Value {
    public:
        virtual ~Value() = default;
        // Called once when the row lets its value go: deletes it, unless the
        // value is shared with holders of its own and goes with the last.
        virtual void Release() { delete this; }
    };
    // Releases a value as its row lets it go; a value made by make_unique
    // hands over to it.
    struct ReleaseValue {
        ReleaseValue() = default;
        template <typename Made> ReleaseValue(std::default_delete<Made> /*made*/) {}
        void operator()(Value* value) const { value->Release(); }
    };
    using ValuePtr = std::unique_ptr<Value, ReleaseValue>;

    // A row's text lives elsewhere, usually in its value, and must stay
    // unchanged for as long as the row is listed.
    struct Row {
        std::u16string_view text;
        ValuePtr value;
    };

    // Negative, zero or positive as the key of left is below, equal to or
    // above that of right.
    using Compare = int (*)(std::u16string_view left, std::u16string_view right);

    explicit SortedRows(Compare compare) : compare_(compare) {}

    std::size_t Size() const { return size_; }
    // The row at index, which must be below Size().
    const Row& At(std::size_t index) const;
    Row& At(std::size_t index);

    // The index a row with this text would take: after every row whose key is
    // not greater.
    std::size_t UpperBound(std::u16string_view text) const;

    // Merges the rows of added in one pass: added.Size() of them, added.Text(i)
    // the text of the i-th in key order (equal keys in the order they came)
    // and added.Take(i) its row, taken once, made only where the merge writes
    // it. Of equal keys, the rows listed already come first. Nothing changes
    // when memory runs out.
    template <typename Added> void Merge(Added& added);

    // Removes the rows at the given ascending, distinct, in-range indexes in
    // one pass; removed is called with each before it goes.
    void EraseSeveral(const std::vector<int>& ascending,
                      const std::function<void(const Row& row)>& removed);
    // Removes the row at index, which must be below Size().
    void Erase(std::size_t index);
    void Clear();

    // Each row in list order.
    void ForEach(const std::function<void(const Row& row)>& visit) const;

private:
    using Blocks = std::vector<std::vector<Row>>;
    static constexpr std::size_t kBlockSize = 512;

    // Fills blocks whose room was made beforehand, so that moving rows into
    // them cannot fail.
    class BlockWriter {
    public:
        explicit BlockWriter(Blocks& blocks) : blocks_(blocks) {}
        void Put(Row row) {
            if (blocks_[block_].size() == kBlockSize)
                ++block_;
            blocks_[block_].push_back(std::move(row));
        }

    private:
        Blocks& blocks_;
        std::size_t block_ = 0;
    };

    // Empty blocks, each with room for kBlockSize rows, enough for count rows.
    static Blocks MakeBlocks(std::size_t count);
    // Takes blocks, of size rows in all, as the rows.
    void Replace(Blocks blocks, std::size_t size);
    std::size_t BlockOf(std::size_t index) const;
    // The start of every block from block on (starts_ has one per block).
    void Renumber(std::size_t block);

    Compare compare_;
    Blocks blocks_;
    std::vector<std::size_t> starts_;
    std::size_t size_ = 0;
};

template <typename Added> void SortedRows::Merge(Added& added) {
    const std::size_t count = added.Size();
    Blocks merged = MakeBlocks(size_ + count);
    BlockWriter writer(merged);
    std::size_t next = 0;
    for (std::vector<Row>& rows : blocks_) {
        for (Row& present : rows) {
            for (; next < count && compare_(added.Text(next), present.text) < 0; ++next)
                writer.Put(added.Take(next));
            writer.Put(std::move(present));
        }
    }
    for (; next < count; ++next)
        writer.Put(added.Take(next));
    Replace(std::move(merged), size_ + count);
}

} // namespace Platform_ns
