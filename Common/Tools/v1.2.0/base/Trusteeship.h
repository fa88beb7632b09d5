#pragma once
// Takes custody of a heap array: allocates it, hands out its address, and frees
// it when released or destroyed, also when an error passes through the holder.
// A shared array carries a reference counter; only its last holder frees it.
#include "base/String.h"
#include "base/SysError.h"

#include <iterator>

namespace Base_ns {

template <typename Element> class Trusteeship_tl {
public:
    Trusteeship_tl() = default;
    ~Trusteeship_tl() {
        // Only a broken invariant (or a failed allocation while raising it)
        // makes Release throw; a destructor must not.
        try {
            Release();
        } catch (...) {
        }
    }
    Trusteeship_tl(const Trusteeship_tl&) = delete;
    Trusteeship_tl& operator=(const Trusteeship_tl&) = delete;

    String_cl ClassName() const { return String_cl(u"Trusteeship_tl"); }

    // Releases the current array and allocates an unshared one of size elements.
    void SetSize(int size) {
        if (size <= 0)
            throw MakeError(2, __LINE__);
        Release();
        data_ = new Element[size];
        count_ = size;
    }

    int GetSize() const { return count_; }

    const Element* GetData() const {
        if (data_ == nullptr)
            throw MakeError(1, __LINE__);
        return data_;
    }

    Element* GetData() {
        if (data_ == nullptr)
            throw MakeError(1, __LINE__);
        return data_;
    }

    void Fill(const Element& value) {
        if (data_ == nullptr)
            throw MakeError(1, __LINE__);
        for (int i = 0; i < count_; ++i)
            data_[i] = value;
    }

    // Gives up this holder's claim; the holder is empty afterwards.
    void Release() {
        if (data_ == nullptr) {
            if (counter_ != nullptr)
                throw MakeError(4, __LINE__);
            return;
        }
        if (counter_ == nullptr) {
            delete[] data_;
        } else if (*counter_ <= 0) {
            throw MakeError(5, __LINE__);
        } else if (*counter_ == 1) {
            delete[] data_;
            delete counter_;
        } else {
            --*counter_;
        }
        data_ = nullptr;
        count_ = 0;
        counter_ = nullptr;
    }

protected:
    // For holders that share an array: the counter and the array come together.
    void Adopt(Element* data, int count, int* counter) {
        data_ = data;
        count_ = count;
        counter_ = counter;
    }

private:
    SysError_cl MakeError(int code, int line) const {
        static const ErrorItem_cl table[] = {
            {1, String_cl(u"内存未被申请。")},
            {2, String_cl(u"数组的大小不能设置为零或负数。")},
            {3, String_cl(u"错误的数据索引。")},
            {4, String_cl(u"空数据不可能有引用计数。")},
            {5, String_cl(u"内存在被多处使用时是无法扩展大小的。")},
        };
        return SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, table,
                           static_cast<int>(std::size(table)), String_cl());
    }

    Element* data_ = nullptr;
    int count_ = 0;
    int* counter_ = nullptr;
};

} // namespace Base_ns
