#pragma once
// A doubly linked list through the elements' own prev and next pointers, held by its first and last
// element: the per-target records of the action manager and the scheduler, walked in the order the
// targets were first added.

namespace gx
{

template <class Element> void appendToInsertionList(Element* element, Element*& first, Element*& last)
{
    element->prev = last;
    if (last)
        last->next = element;
    else
        first = element;
    last = element;
}

// Links the element's neighbours to each other; the element's own pointers are left as they were.
template <class Element> void unlinkFromInsertionList(Element* element, Element*& first, Element*& last)
{
    if (element->prev)
        element->prev->next = element->next;
    else
        first = element->next;
    if (element->next)
        element->next->prev = element->prev;
    else
        last = element->prev;
}

} // namespace gx
