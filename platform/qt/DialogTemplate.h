#pragma once
// A dialog described as data, in dialog units, the way dialog templates are
// written: the size, caption and font of the window and its controls in tab
// order. Dialog turns it into widgets.
#include <string>
#include <vector>

namespace Platform_ns {

enum class ControlKind {
    PushButton, // plain button with a tab stop, never a default button
    ListBox,    // sorted list box (ListBoxControl)
    ComboBox,   // editable drop-down (ComboBoxControl); height includes the list
    StaticText, // left-aligned label
};

struct ControlTemplate {
    int id; // -1 for controls that need no id (labels)
    ControlKind kind;
    std::u16string text;
    int x, y, width, height; // dialog units
};

struct DialogTemplate {
    int width, height; // dialog units
    std::u16string caption;
    int fontPointSize;
    std::vector<ControlTemplate> controls; // template order is tab order
};

} // namespace Platform_ns
