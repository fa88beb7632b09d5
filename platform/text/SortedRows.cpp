/*
 * Finds, removes and visits rows held in blocks. Look-ups search the block starts or the blocks'
 * last rows first, then work inside one block. Bulk changes move the surviving rows into freshly
 * made blocks and swap these in through Replace, while a single removal edits its block in place.
 * Both end in Renumber, since index look-ups need exact starts and no block may be empty.
 */
#include "platform/text/SortedRows.h"

#include <algorithm>

namespace Platform_ns {

const SortedRows::Row& SortedRows::At(std::size_t index) const {
    const std::size_t block = BlockOf(index);
    return blocks_[block][index - starts_[block]];
}

SortedRows::Row& SortedRows::At(std::size_t index) {
    const std::size_t block = BlockOf(index);
    return blocks_[block][index - starts_[block]];
}

std::size_t SortedRows::UpperBound(std::u16string_view text) const {
    // The first block whose last key is greater holds the place; back() relies on no block being
    // empty.
    auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                      [this, text](const std::vector<Row>& rows) {
                                          return compare_(rows.back().text, text) <= 0;
                                      });
    if (block == blocks_.end())
        return size_;
    auto row = std::partition_point(block->begin(), block->end(), [this, text](const Row& present) {
        return compare_(present.text, text) <= 0;
    });
    const auto number = static_cast<std::size_t>(block - blocks_.begin());
    return starts_[number] + static_cast<std::size_t>(row - block->begin());
}

// Dropped rows stay in the old blocks, so their values are released only when Replace lets those
// go, after the last call of removed.
void SortedRows::EraseSeveral(const std::vector<int>& ascending,
                              const std::function<void(const Row& row)>& removed) {
    Blocks kept = MakeBlocks(size_ - ascending.size());
    BlockWriter writer(kept);
    auto next = ascending.begin();
    std::size_t index = 0;
    for (std::vector<Row>& rows : blocks_) {
        for (Row& row : rows) {
            if (next != ascending.end() && static_cast<std::size_t>(*next) == index) {
                removed(row);
                ++next;
            } else {
                writer.Put(std::move(row));
            }
            ++index;
        }
    }
    Replace(std::move(kept), size_ - ascending.size());
}

// Blocks are not refilled here; a short one stays short until a bulk change packs the rows anew.
void SortedRows::Erase(std::size_t index) {
    const std::size_t block = BlockOf(index);
    std::vector<Row>& rows = blocks_[block];
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index - starts_[block]));
    --size_;
    if (rows.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
        // Which start goes does not matter, as Renumber rewrites those from block on.
        starts_.pop_back();
    }
    Renumber(block);
}

void SortedRows::Clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
}

void SortedRows::ForEach(const std::function<void(const Row& row)>& visit) const {
    // The rows' values were made in the order their entries came in, not in
    // list order, so in a long list each lies far from the one before; asking
    // for those a few rows ahead lets their fetches overlap rather than wait
    // each for the last.
    constexpr std::size_t kAhead = 8;
    for (const std::vector<Row>& rows : blocks_) {
        for (std::size_t at = 0; at < rows.size(); ++at) {
            if (at + kAhead < rows.size())
                __builtin_prefetch(rows[at + kAhead].value.get());
            visit(rows[at]);
        }
    }
}

// Rounds up: 512 rows take one block, 513 take two, 0 take none.
SortedRows::Blocks SortedRows::MakeBlocks(std::size_t count) {
    Blocks blocks((count + kBlockSize - 1) / kBlockSize);
    for (std::vector<Row>& rows : blocks)
        rows.reserve(kBlockSize);
    return blocks;
}

void SortedRows::Replace(Blocks blocks, std::size_t size) {
    // Allocated before anything is moved, so running out of memory here leaves the listed rows as
    // they were.
    std::vector<std::size_t> starts(blocks.size());
    blocks_ = std::move(blocks);
    starts_ = std::move(starts);
    size_ = size;
    Renumber(0);
}

// The last block starting at or before index: with starts 0, 512 and 700, index 512 gives block 1.
// The first start is 0, so the subtraction cannot wrap while there are rows.
std::size_t SortedRows::BlockOf(std::size_t index) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) -
                                    starts_.begin()) -
           1;
}

void SortedRows::Renumber(std::size_t block) {
    for (std::size_t at = block; at < blocks_.size(); ++at)
        starts_[at] = at == 0 ? 0 : starts_[at - 1] + blocks_[at - 1].size();
}

} // namespace Platform_ns
