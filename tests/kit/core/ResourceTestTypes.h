#pragma once
// Small resource classes for the reply-parser and writer tests: a score with text fields, a nested
// user, a list of nested scores and one read-only field.

#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"

#include <string>

namespace kittest
{

// Notes the thread a score's field was set on (the thread that parsed the reply).
void noteParseThread();

class TestScore : public VZResource
{
public:
    static const VZClass* record()
    {
        static const VZClass* cls =
            vz::ClassRegistry::shared().define<TestScore>("TestScore", VZResource::resourceClass());
        return cls;
    }
    std::string getResourceName() const override { return "high_score"; }
    const VZResourceDataMap& getDataMap() const override
    {
        static const VZResourceDataMap map = []
        {
            VZResourceDataMap m;
            m.addField("score", &TestScore::setScore, &TestScore::score);
            m.addField("display_text", &TestScore::setDisplayText, &TestScore::displayText);
            m.addField("secret_rank", &TestScore::setRank); // read only: never written
            m.addNestedResourceField("user", &TestScore::setUser, &TestScore::user,
                                     VZUser::resourceClassRecord());
            m.addNestedResourceArrayField("replies", &TestScore::setReplies, &TestScore::replies);
            return m;
        }();
        return map;
    }

    const std::string& score() const { return mScore; }
    void setScore(const std::string& v)
    {
        noteParseThread();
        mScore = v;
    }
    const std::string& displayText() const { return mDisplayText; }
    void setDisplayText(const std::string& v) { mDisplayText = v; }
    const std::string& rank() const { return mRank; }
    void setRank(const std::string& v) { mRank = v; }
    platform::Ref<VZUser> user() const { return mUser; }
    void setUser(platform::Ref<VZUser> u) { mUser = std::move(u); }
    VZObjectList replies() const { return mReplies; }
    void setReplies(const VZObjectList& r) { mReplies = r; }

private:
    std::string mScore;
    std::string mDisplayText;
    std::string mRank;
    platform::Ref<VZUser> mUser;
    VZObjectList mReplies;
};

inline VZResourceNameMap testNameMap()
{
    VZResourceNameMap map;
    map.addResource("high_score", TestScore::record());
    map.addResource("user", VZUser::resourceClassRecord());
    return map;
}

} // namespace kittest
