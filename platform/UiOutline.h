#pragma once

#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/UiLayout.h"

namespace wf {

class SceneObject;
class Dropdown;

// What a screen reader needs of the interface laid out on screen: its controls, texts and
// lists, in reading (tree) order, each with its rectangle. A read-only walk of a computed
// UiLayout; the items point at the scene's objects, so use them before the next frame.
//
// A control's own text, or the text of a child that shows, is its name (a label is not
// listed again beside its control); a control with no text names its icon's picture. A
// scrolling column is a list and its stacked children its entries; every other item
// names the innermost list or entry it sits in. A list of rows (UiRect::rowCount) has its
// rows around the screen laid out, and so mirrored, with their place in the whole list.
class UiOutline {
  public:
    enum class Kind { Button, Dropdown, Text, List, ListEntry };

    struct Item {
        Kind kind = Kind::Text;
        SceneObject* object = nullptr;
        UiBox box;         // screen pixels, as laid out (not cut by scrolling)
        bool cut = false;  // scrolled or clipped fully out of sight
        int parent = -1;   // index of the list or entry it sits in, or -1
        std::string text;  // shown text (rich-text tags removed), or a control's name
        PicturePtr icon;   // a control without text: the picture it shows
        const Dropdown* dropdown = nullptr;
        bool open = false;  // a dropdown whose entry list is open
        // An entry of a list of rows that holds only those near the screen: the rows in
        // all and this one's place among them, from 1 (0: an entry of a list that holds
        // all of its entries).
        size_t setSize = 0;
        size_t posInSet = 0;
    };

    static std::vector<Item> Of(const UiLayout& layout);

    // The text without the rich-text tags the renderer draws (<b>, <i>, <color=...>).
    static std::string PlainText(const std::string& text);
};

}  // namespace wf
