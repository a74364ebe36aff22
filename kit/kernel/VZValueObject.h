#pragma once
// A plain value (text, number, dictionary, array ...) carried where the kit passes objects: as the
// parameter of a callback, in a decoded JSON reply, as a user parameter.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <utility>

namespace vz
{

class ValueObject : public platform::Object
{
public:
    explicit ValueObject(platform::Value v = {}) : m_value(std::move(v)) {}
    static platform::Ref<ValueObject> with(platform::Value v)
    {
        return platform::make<ValueObject>(std::move(v));
    }
    [[nodiscard]] const platform::Value& value() const noexcept { return m_value; }
    void setValue(platform::Value v) { m_value = std::move(v); }

private:
    platform::Value m_value;
};

} // namespace vz
