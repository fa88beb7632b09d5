/*
 * Implements the string's conversions, slicing, searching and formatting on top of std::u16string.
 * The slicing methods clamp negative positions and counts to zero, and searches report a miss as
 * -1. Formatting splits the pattern around its conversion, checks that conversion against the
 * value's type, lets snprintf write the number as narrow text, then widens it and puts the literal
 * parts back around it.
 */
#include "base/String.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Base_ns {

namespace {

constexpr std::string_view kIntegerLetters = "diouxX";

// The pattern must already be checked against Value, since snprintf trusts it.
template <typename Value> std::u16string FormatValue(const std::string& pattern, Value value) {
    char buffer[512];
    int length = std::snprintf(buffer, sizeof buffer, pattern.c_str(), value);
    std::string text;
    // snprintf returns the full length even when it had to cut the text. A result of 512 or more
    // is therefore written again into a string with room for the terminator, which the last resize
    // drops. A negative result, meaning failure, leaves the text empty.
    if (length >= static_cast<int>(sizeof buffer)) {
        text.resize(static_cast<size_t>(length) + 1);
        std::snprintf(text.data(), text.size(), pattern.c_str(), value);
        text.resize(static_cast<size_t>(length));
    } else if (length > 0) {
        text.assign(buffer, static_cast<size_t>(length));
    }
    // printf output of numbers is ASCII.
    return std::u16string(text.begin(), text.end());
}

std::u16string DoubleText(double value) {
    std::u16string text = FormatValue("%.10f", value);
    if (text.find(u'.') == std::u16string::npos)
        return text; // inf, nan
    // The point stops this loop, so zeros of the whole part survive: 100.0 goes from
    // "100.0000000000" to "100." and then to "100".
    while (!text.empty() && text.back() == u'0')
        text.pop_back();
    if (!text.empty() && text.back() == u'.')
        text.pop_back();
    return text;
}

// A pattern split around its one conversion: u"第%5d行" gives u"第", "%5d" and
// u"行". "%%" stands for a percent sign in the literal parts.
struct SplitPattern {
    std::u16string before;
    std::string conversion; // empty when the pattern converts nothing
    std::u16string after;
};

size_t SkipUnits(std::u16string_view text, size_t at, std::u16string_view units) {
    while (at < text.size() && units.find(text[at]) != std::u16string_view::npos)
        ++at;
    return at;
}

// Only flags, width, precision and one of letters may follow a '%': anything
// else would hand printf an argument of the wrong type.
SplitPattern Split(std::u16string_view pattern, std::string_view letters) {
    SplitPattern parts;
    // Literal units go to before until the conversion is found, then to after.
    std::u16string* literal = &parts.before;
    size_t at = 0;
    while (at < pattern.size()) {
        char16_t unit = pattern[at++];
        if (unit != u'%') {
            *literal += unit;
        } else if (at < pattern.size() && pattern[at] == u'%') {
            *literal += u'%';
            ++at;
        } else {
            // A stored conversion has at least its '%', so non-empty means one was already seen.
            if (!parts.conversion.empty())
                throw std::invalid_argument("String_cl::Format: more than one conversion");
            // For "%-8.3f" the flags end at 8, the width at the point and the precision at f,
            // which must be one of letters. Length modifiers such as 'l' and a '*' width stop the
            // scan early and are refused.
            size_t end = SkipUnits(pattern, at, u"-+ #0");
            end = SkipUnits(pattern, end, u"0123456789");
            if (end < pattern.size() && pattern[end] == u'.')
                end = SkipUnits(pattern, end + 1, u"0123456789");
            // The 0x80 test comes before the narrowing cast: unit 0x0164 would otherwise shrink to
            // 0x64, which is 'd', and pass.
            if (end >= pattern.size() || pattern[end] >= 0x80 ||
                letters.find(static_cast<char>(pattern[end])) == std::string_view::npos)
                throw std::invalid_argument("String_cl::Format: conversion does not fit the value");
            parts.conversion.assign(1, '%');
            for (size_t i = at; i <= end; ++i)
                parts.conversion += static_cast<char>(pattern[i]);
            at = end + 1;
            literal = &parts.after;
        }
    }
    return parts;
}

template <typename Value>
std::u16string FormatPattern(const String_cl& pattern, std::string_view letters, Value value) {
    SplitPattern parts = Split(pattern.View(), letters);
    // Without a conversion all literal text is in before, and the value is ignored.
    if (parts.conversion.empty())
        return parts.before;
    return parts.before + FormatValue(parts.conversion, value) + parts.after;
}

} // namespace

String_cl::String_cl(const char16_t* text, int maxCount) {
    if (text == nullptr || maxCount <= 0)
        return;
    int length = 0;
    // The count is tested before the unit is read, so an array without a terminator is not
    // overrun.
    while (length < maxCount && text[length] != 0)
        ++length;
    text_.assign(text, static_cast<size_t>(length));
}

String_cl::String_cl(int value) : text_(FormatValue("%d", value)) {}

String_cl::String_cl(double value) : text_(DoubleText(value)) {}

char16_t String_cl::GetAt(int index) const {
    if (index < 0 || index > GetLength())
        throw std::out_of_range("String_cl::GetAt: index outside the text");
    return index == GetLength() ? char16_t(0) : text_[static_cast<size_t>(index)];
}

String_cl String_cl::Mid(int first) const {
    first = std::max(first, 0);
    // substr throws for a position past the end, so that case is answered here.
    if (first >= GetLength())
        return {};
    return String_cl(text_.substr(static_cast<size_t>(first)));
}

String_cl String_cl::Mid(int first, int count) const {
    first = std::max(first, 0);
    count = std::max(count, 0);
    // Written as a subtraction because first + count could itself overflow. It precedes the length
    // test, so such a pair throws even on an empty string.
    if (first > INT_MAX - count)
        throw std::invalid_argument("String_cl::Mid: position overflow");
    if (first >= GetLength())
        return {};
    return String_cl(text_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

String_cl String_cl::Right(int count) const {
    count = std::max(count, 0);
    // Returning early also keeps the unsigned subtraction below from wrapping.
    if (count >= GetLength())
        return *this;
    return String_cl(text_.substr(text_.size() - static_cast<size_t>(count)));
}

String_cl String_cl::Left(int count) const {
    count = std::max(count, 0);
    // substr stops at the end by itself, so a count that is too large gives the whole text.
    return String_cl(text_.substr(0, static_cast<size_t>(count)));
}

int String_cl::Replace(const String_cl& oldText, const String_cl& newText) {
    // An empty oldText matches everywhere without moving from forward, so the loop would never
    // end.
    if (oldText.IsEmpty())
        return 0;
    std::u16string result;
    int replaced = 0;
    size_t from = 0;
    for (size_t at = text_.find(oldText.text_); at != std::u16string::npos;
         at = text_.find(oldText.text_, from)) {
        // Copies the stretch between two matches. The search runs over the unchanged text_, so
        // inserted text is not searched again: replacing "aa" by "b" in "aaa" gives "ba" and
        // returns 1.
        result.append(text_, from, at - from);
        result += newText.text_;
        from = at + oldText.text_.size();
        ++replaced;
    }
    if (replaced > 0) {
        result.append(text_, from, std::u16string::npos);
        text_ = std::move(result);
    }
    return replaced;
}

int String_cl::Delete(int index, int count) {
    index = std::max(index, 0);
    count = std::max(count, 0);
    // erase throws for an index past the end; a count that is too large just removes the rest.
    if (index < GetLength())
        text_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

int String_cl::Find(const String_cl& text, int start) const {
    // A start equal to the length is allowed: an empty text is found there, anything else gives
    // -1.
    if (start < 0 || start > GetLength())
        return -1;
    size_t at = text_.find(text.text_, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int String_cl::Find(char16_t unit, int start) const {
    if (start < 0 || start > GetLength())
        return -1;
    size_t at = text_.find(unit, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int String_cl::ReverseFind(char16_t unit) const {
    size_t at = text_.rfind(unit);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

void String_cl::Format(const String_cl& pattern, int value) {
    // The result is complete before it is assigned, so a refused pattern leaves the old text in
    // place, and the pattern may be this very string.
    text_ = FormatPattern(pattern, kIntegerLetters, value);
}

void String_cl::Format(const String_cl& pattern, unsigned int value) {
    text_ = FormatPattern(pattern, kIntegerLetters, value);
}

void String_cl::Format(const String_cl& pattern, double value) {
    // Integer letters are missing here, so "%d" with a double throws.
    text_ = FormatPattern(pattern, "fFeEgGaA", value);
}

String_cl& String_cl::operator+=(const String_cl& other) {
    text_ += other.text_;
    return *this;
}

String_cl& String_cl::operator+=(char16_t unit) {
    text_ += unit;
    return *this;
}

String_cl operator+(const String_cl& left, const String_cl& right) {
    String_cl result(left);
    result += right;
    return result;
}

} // namespace Base_ns
