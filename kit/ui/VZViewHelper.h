#pragma once
// Searches and small adjustments of view trees that every kit page uses: by tag, by class, the
// first scroll view and first responder, the text fields' delegates and return keys, the tight size
// of a view's subviews, and the largest font that fits a text in a box.

#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace VZViewHelper
{

// The view itself when its tag matches, else depth first through the subviews in order.
[[nodiscard]] platform::View* findViewByTag(platform::View* view, int tag);
// The view itself or its nearest ancestor for which isKind answers true.
[[nodiscard]] platform::View* findSuperviewByClass(platform::View* view,
                                                   const std::function<bool(const platform::View&)>& isKind);
template <class T> [[nodiscard]] T* findSuperviewOfType(platform::View* view)
{
    return static_cast<T*>(findSuperviewByClass(view, [](const platform::View& v)
                                                { return dynamic_cast<const T*>(&v) != nullptr; }));
}
[[nodiscard]] platform::ScrollView* findFirstScrollView(platform::View* view);
// The first responder found depth first (the view itself first) resigns; true when one did.
bool resignFirstResponder(platform::View* view);
// Every text field and text view below view (not view itself) without a delegate gets these.
void setAsDelegateForAllTextFields(platform::TextFieldDelegate* fieldDelegate,
                                   platform::TextViewDelegate* viewDelegate, platform::View* view);
// Tags 1, 2, 3 … until one has no view: each text field gets "next"; then the last visited view,
// when it is a text field, gets returnKey.
void setReturnKeyForAllTextFields(platform::ReturnKeyType returnKey, platform::View* view);
// The largest right edge and bottom edge over the direct subviews' frames (zero for none).
[[nodiscard]] platform::Size sizeThatFitsTight(const platform::View* view);
// From largest down by one point, the first size above smallest whose text, wrapped at words in
// size's width, is no taller than size's height; else smallest. Empty when largest < smallest or
// either is 0.
[[nodiscard]] platform::Ref<platform::Font> getFontToFitStringInSize(const std::string& text,
                                                                     platform::Size size,
                                                                     const platform::Font& font,
                                                                     float largest, float smallest);

} // namespace VZViewHelper
