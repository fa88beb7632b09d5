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
    StatusLine, // a line that reports a state, without a caption of its own;
                // a label unless the dialog binds a widget of its own to it
    CheckBox,   // a choice that is on or off, with a tab stop; a click reaches
                // OnCommand as a button's does
};

// The edges of a resizable window that a control keeps its distance to: with
// both edges of a pair the control stretches, with one it moves with that edge.
enum Anchor : unsigned {
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    // The window's vertical middle, for two columns that share the growth
    // evenly: with kAnchorLeft the right edge follows the middle, with
    // kAnchorRight the left edge does.
    kAnchorMiddle = 16,
};

struct ControlTemplate {
    int id; // -1 for controls that need no id (labels)
    ControlKind kind;
    std::u16string text;
    int x, y, width, height; // dialog units
    unsigned anchors = kAnchorLeft | kAnchorTop;
    // For a label: the id of the control it names. A screen reader then reads
    // the label's text as the control's name, and the label as its label.
    int labelFor = -1;
    // What a screen reader says for a control whose caption does not tell
    // what it does (such as "..."), and a sentence more; empty leaves the
    // caption as the name. Translated like the caption.
    std::u16string accessibleName{};
    std::u16string accessibleDescription{};
    // What the control does, shown when the pointer rests on it; translated
    // like the caption.
    std::u16string toolTip{};
};

// The order in which the controls are made: the order in which Tab visits
// them and a screen reader reads them.
enum class ControlOrder {
    Template, // as listed
    Reading,  // as the window shows them: top to bottom, left to right
};

struct DialogTemplate {
    int width, height; // dialog units
    std::u16string caption;
    int fontPointSize;
    // In tab order, unless order says otherwise.
    std::vector<ControlTemplate> controls;
    // The context under which the caption and the control texts are translated
    // (Tr); null leaves them as written.
    const char* translationContext = nullptr;
    // A resizable window starts at the template's size (or what of it the
    // screen holds), can be maximised, and moves its controls by their
    // anchors. It can be made smaller as far as the controls that stretch
    // keep their own minimum sizes.
    bool resizable = false;
    ControlOrder order = ControlOrder::Template;
};

} // namespace Platform_ns
