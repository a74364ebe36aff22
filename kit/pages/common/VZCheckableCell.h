#pragma once
// A row with a check box that a picker of another area ticks (the selectable user and contact rows):
// the picker reaches the row through this, never through the row's own header.

namespace vz::pages
{

class VZCheckableCell
{
public:
    virtual ~VZCheckableCell() = default;
    virtual void setChecked(bool checked) = 0;
};

} // namespace vz::pages
