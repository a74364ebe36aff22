#pragma once
// One in-game notice as the game's notification delegate sees it: its text, category and type
// (numbers the notice dispatcher defines; category 6 with type 4 is an unlocked achievement).

#include "platform/foundation/Object.h"

#include <string>

class VZNotificationData : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZNotificationData> dataWithText(std::string text, int category,
                                                                        int type)
    {
        auto data = platform::make<VZNotificationData>();
        data->mText = std::move(text);
        data->mCategory = category;
        data->mType = type;
        return data;
    }

    [[nodiscard]] const std::string& text() const noexcept { return mText; }
    [[nodiscard]] int category() const noexcept { return mCategory; }
    [[nodiscard]] int type() const noexcept { return mType; }

private:
    std::string mText;
    int mCategory = 0;
    int mType = 0;
};
