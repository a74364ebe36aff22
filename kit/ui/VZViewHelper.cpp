/*
 * Searches and adjusts trees of views, and measures content and text for layout. The downward
 * walks are recursive and depth-first, visiting a subview's whole tree before its next sibling,
 * and a null view simply ends them. Nothing is stored between calls, so results hold only for the
 * tree as it stands.
 */
#include "kit/ui/VZViewHelper.h"

#include "platform/graphics/StringDrawing.h"

#include <algorithm>

using platform::View;

namespace VZViewHelper
{

// The view itself is tested first. Where several views share a tag, the first in depth-first order
// wins, even if a later one lies nearer the root.
View* findViewByTag(View* view, int tag)
{
    if (!view)
        return nullptr;
    if (view->tag() == tag)
        return view;
    for (const auto& sub : view->subviews())
        if (View* found = findViewByTag(sub.get(), tag))
            return found;
    return nullptr;
}

View* findSuperviewByClass(View* view, const std::function<bool(const View&)>& isKind)
{
    // Starts at the view itself, so the result can be the view passed in and not a superview.
    for (View* v = view; v; v = v->superview())
        if (isKind(*v))
            return v;
    return nullptr;
}

platform::ScrollView* findFirstScrollView(View* view)
{
    if (!view)
        return nullptr;
    if (auto* s = dynamic_cast<platform::ScrollView*>(view))
        return s;
    for (const auto& sub : view->subviews())
        if (auto* s = findFirstScrollView(sub.get()))
            return s;
    return nullptr;
}

bool resignFirstResponder(View* view)
{
    if (!view)
        return false;
    if (view->isFirstResponder())
    {
        view->resignFirstResponder();
        // True means a first responder was found, not that it agreed to resign; the answer of the
        // call above is not looked at.
        return true;
    }
    for (const auto& sub : view->subviews())
        if (resignFirstResponder(sub.get()))
            return true;
    return false;
}

// Reaches the view's descendants but not the view itself. Text fields that already have a delegate
// keep it, and a null delegate argument leaves that kind of control alone.
void setAsDelegateForAllTextFields(platform::TextFieldDelegate* fieldDelegate,
                                   platform::TextViewDelegate* viewDelegate, View* view)
{
    if (!view)
        return;
    for (const auto& sub : view->subviews())
    {
        if (auto* f = dynamic_cast<platform::TextField*>(sub.get()); f && !f->delegate() && fieldDelegate)
            f->setDelegate(fieldDelegate);
        if (auto* t = dynamic_cast<platform::TextView*>(sub.get()); t && !t->scrollDelegate() && viewDelegate)
            t->setTextViewDelegate(viewDelegate);
        setAsDelegateForAllTextFields(fieldDelegate, viewDelegate, sub.get());
    }
}

void setReturnKeyForAllTextFields(platform::ReturnKeyType returnKey, View* view)
{
    if (!view)
        return;
    View* last = nullptr;
    // Tags must run from 1 without a gap. With tags 1, 2 and 4 the loop stops at 3: the field
    // tagged 4 is untouched and field 2 gets the final key. If the last tagged view is not a text
    // field, no field gets it.
    for (int tag = 1;; ++tag)
    {
        View* v = view->viewWithTag(tag);
        if (!v)
            break;
        if (auto* f = dynamic_cast<platform::TextField*>(v))
            f->setReturnKeyType(platform::ReturnKeyType::Next);
        last = v;
    }
    if (auto* f = dynamic_cast<platform::TextField*>(last))
        f->setReturnKeyType(returnKey);
}

// Takes the farthest right and bottom edges of the direct subviews, measured from the origin: one
// at y 40 with height 100 gives 140. Deeper views are not looked at.
platform::Size sizeThatFitsTight(const View* view)
{
    platform::Size s{};
    if (!view)
        return s;
    for (const auto& sub : view->subviews())
    {
        const platform::Rect f = sub->frame();
        s.width = std::max(s.width, f.origin.x + f.size.width);
        s.height = std::max(s.height, f.origin.y + f.size.height);
    }
    return s;
}

// Tries sizes downwards in steps of one point. From 18 to 12 it measures 18 to 13 and then returns
// 12 unmeasured, so at the smallest size the text may still not fit. Zero limits or a reversed
// range give an empty reference, which callers must check.
platform::Ref<platform::Font> getFontToFitStringInSize(const std::string& text, platform::Size size,
                                                       const platform::Font& font, float largest,
                                                       float smallest)
{
    if (largest < smallest || largest == 0 || smallest == 0)
        return {};
    for (float pt = largest; pt > smallest; pt -= 1)
    {
        platform::Ref<platform::Font> f = font.fontWithSize(pt);
        // The very tall limit lets the text wrap freely at the given width, so the height compared
        // below is what it really needs.
        const platform::Size need = platform::sizeWithFont(text, *f, platform::Size{size.width, 100000},
                                                           platform::LineBreakMode::WordWrap);
        if (need.height <= size.height)
            return f;
    }
    return font.fontWithSize(smallest);
}

} // namespace VZViewHelper
