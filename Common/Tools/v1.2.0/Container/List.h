#pragma once
// The doubly linked list of the library. It holds copies of the values given to
// it, in the order they were added, and is walked through Identifier_cl handles:
//
//     for (auto id = list.Begin(); !id.IsEmpty(); id.Next()) { id.Check(); use(id.Value()); }
#include "base/String.h"
#include "base/SysError.h"

#include <iterator>
#include <new>
#include <utility>

namespace Container_ns {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;
using Base_ns::SysError_cl;

template <typename T> class List_tl {
    struct Node {
        T value;
        Node* prev;
        Node* next;
    };

public:
    // A position in one list; owns nothing and is copied freely.
    class Identifier_cl {
    public:
        Identifier_cl() = default;

        virtual String_cl ClassName() const { return String_cl(u"Identifier_cl"); }

        bool IsEmpty() const { return node_ == nullptr; }
        void Check() const {
            if (node_ == nullptr)
                throw MakeError(1, __LINE__);
        }
        T& Value() const { return node_->value; }
        void Next() {
            Check();
            node_ = node_->next;
            if (node_ == nullptr)
                list_ = nullptr;
        }
        const List_tl* GetList() const { return list_; }

    private:
        friend class List_tl;
        Identifier_cl(const List_tl* list, Node* node) : list_(list), node_(node) {}

        SysError_cl MakeError(int code, int line) const {
            static const ErrorItem_cl table[] = {{1, String_cl(u"空ID不能操作。")}};
            return SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, table,
                               static_cast<int>(std::size(table)), String_cl());
        }

        const List_tl* list_ = nullptr;
        Node* node_ = nullptr;
    };

    List_tl() = default;
    virtual ~List_tl() { Clear(); }
    List_tl(const List_tl&) = delete;
    List_tl& operator=(const List_tl&) = delete;

    virtual String_cl ClassName() const { return String_cl(u"List_tl"); }

    Identifier_cl Append(const T& value) { return AppendNode(value); }
    // Takes the value over rather than copying it.
    Identifier_cl Append(T&& value) { return AppendNode(std::move(value)); }

    // The first node, from the head, whose value equals value exactly.
    Identifier_cl Find(const T& value) const {
        for (Node* node = head_; node != nullptr; node = node->next) {
            if (node->value == value)
                return Identifier_cl(this, node);
        }
        return Identifier_cl();
    }

    Identifier_cl AppendIfAbsent(const T& value) {
        Identifier_cl found = Find(value);
        return found.IsEmpty() ? Append(value) : found;
    }

    Identifier_cl Begin() const { return Identifier_cl(this, head_); }

    void Clear() {
        Node* node = head_;
        while (node != nullptr) {
            Node* next = node->next;
            node->~Node();
            ::operator delete(node);
            --count_;
            node = next;
        }
        tail_ = nullptr;
        head_ = nullptr;
    }

    int GetCount() const { return count_; }

protected:
    // Memory for one node, or null when none can be had. An override returns null
    // or what this one returns, since Clear gives nodes back to ::operator delete.
    virtual void* AllocateNode() { return ::operator new(sizeof(Node), std::nothrow); }

private:
    // A copy of value, or value itself when it is given to be taken over.
    template <typename Given> Identifier_cl AppendNode(Given&& value) {
        void* memory = AllocateNode();
        if (memory == nullptr)
            throw MakeError(21, __LINE__);
        Node* node;
        try {
            node = new (memory) Node{std::forward<Given>(value), tail_, nullptr};
        } catch (...) {
            ::operator delete(memory);
            throw;
        }
        if (tail_ != nullptr)
            tail_->next = node;
        else
            head_ = node;
        ++count_;
        tail_ = node;
        return Identifier_cl(this, node);
    }

    SysError_cl MakeError(int code, int line) const {
        static const ErrorItem_cl table[] = {
            {21, String_cl(u"内存不足。")},
            {22, String_cl(u"没有定义复制函数。")},
            {23, String_cl(u"没有定义比较函数。")},
        };
        return SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, table,
                           static_cast<int>(std::size(table)), String_cl());
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

} // namespace Container_ns
