#pragma once
// The one string type of the program: UTF-16 code units with a counted length
// and value semantics. Positions and lengths count code units.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Base_ns {

class String_cl {
public:
    String_cl() = default;

    // The units before the first zero element, at most N of them: a literal, or
    // a fixed buffer that may lack a terminator.
    template <int N> String_cl(const char16_t (&array)[N]) : String_cl(array, N) {}
    template <int N> String_cl(char16_t (&array)[N]) : String_cl(array, N) {}

    // The units before the first zero, at most maxCount; null or a count of zero
    // or less gives the empty string.
    String_cl(const char16_t* text, int maxCount);

    explicit String_cl(std::u16string text) : text_(std::move(text)) {}
    explicit String_cl(std::u16string_view text) : text_(text) {}
    // Decimal text as "%d" writes it.
    explicit String_cl(int value);
    // "%.10f", trailing zeros dropped, then a trailing point dropped.
    explicit String_cl(double value);

    template <int N> String_cl& operator=(const char16_t (&array)[N]) {
        return *this = String_cl(array, N);
    }

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    // The unit at index; at index == length the terminating zero. Any other index
    // throws std::out_of_range.
    char16_t GetAt(int index) const;
    char16_t operator[](int index) const { return GetAt(index); }

    // Zero-terminated text for platform calls.
    const char16_t* GetString() const { return text_.c_str(); }
    const std::u16string& Std() const { return text_; }
    std::u16string_view View() const { return text_; }

    String_cl Mid(int first) const;
    // Throws std::invalid_argument when first + count exceeds the int range.
    String_cl Mid(int first, int count) const;
    String_cl Right(int count) const;
    String_cl Left(int count) const;

    // Replaces every non-overlapping occurrence, left to right; returns how many.
    int Replace(const String_cl& oldText, const String_cl& newText);
    // Removes count units from index (both clamped); returns the new length.
    int Delete(int index, int count);
    // Position of the first occurrence at or after start, or -1.
    int Find(const String_cl& text, int start = 0) const;
    int Find(char16_t unit, int start = 0) const;
    int ReverseFind(char16_t unit) const;

    // Replaces the text by printf-style formatting of one value, such as "%d",
    // "%u" or "%.10f"; the text around the conversion is kept as it is. A pattern
    // with more than one conversion, or one that does not fit the value's type,
    // throws std::invalid_argument.
    void Format(const String_cl& pattern, int value);
    void Format(const String_cl& pattern, unsigned int value);
    void Format(const String_cl& pattern, double value);

    String_cl& operator+=(const String_cl& other);
    template <int N> String_cl& operator+=(const char16_t (&array)[N]) {
        return *this += String_cl(array, N);
    }
    String_cl& operator+=(int value) { return *this += String_cl(value); }
    String_cl& operator+=(char16_t unit);

    friend String_cl operator+(const String_cl& left, const String_cl& right);
    template <int N> friend String_cl operator+(const String_cl& left, const char16_t (&array)[N]) {
        return left + String_cl(array, N);
    }

    friend bool operator==(const String_cl& left, const String_cl& right) = default;

private:
    std::u16string text_;
};

} // namespace Base_ns

template <> struct std::hash<Base_ns::String_cl> {
    size_t operator()(const Base_ns::String_cl& text) const noexcept {
        return std::hash<std::u16string>()(text.Std());
    }
};
