/*
 * Gives the form helper a concrete page whose overrides answer from public members or record that
 * they were called, so a test can set url and useOAuth beforehand and read the counters and
 * actions afterwards. The tags set in loadView tie each control to its name in
 * populateViewDataMap, so the two must change together.
 */
#pragma once
// A sign-up page for the form tests: three text fields in a scroll view, tags 1 to 3, and a switch
// with tag 4; it counts what the form helper calls.

#include "kit/ui/VZFormControllerHelper.h"
#include "platform/ui/Switch.h"

#include <string>
#include <vector>

namespace kituitest
{

class SignupForm : public VZFormControllerHelper
{
public:
    std::string url = "users.xml";
    bool useOAuth = true;
    int submits = 0, submitted = 0, errorDialogs = 0;
    std::vector<std::string> actions;
    std::vector<platform::Ref<platform::TextField>> fields;
    platform::Ref<platform::Switch> toggle;

    void loadView() override
    {
        auto v = platform::View::viewWithFrame({0, 0, 320, 416});
        auto scroll = platform::ScrollView::scrollViewWithFrame({0, 0, 320, 416});
        v->addSubview(scroll.get());
        // The tag also sets the row: tag 1 lies at y 40, tag 2 at 80 and tag 3 at 120, clear of
        // the switch at 200.
        for (int tag = 1; tag <= 3; ++tag)
        {
            auto f = platform::TextField::textFieldWithFrame({20, 40.0f * tag, 280, 31});
            f->setTag(tag);
            scroll->addSubview(f.get());
            // Kept in tag order, so fields[0] has tag 1.
            fields.push_back(f);
        }
        toggle = platform::Switch::switchWithFrame({20, 200, 94, 27});
        toggle->setTag(4);
        scroll->addSubview(toggle.get());
        setView(v);
    }
    void populateViewDataMap(VZViewDataMap& map) override
    {
        map.addFieldReference("name", 1);
        map.addFieldReference("email", 2);
        map.addFieldReference("password", 3);
        map.addFieldReference("newsletter", 4);
    }
    void registerActionsNow() override
    {
        // Both handlers share the number 5; each appends its own name, so actions shows which ran
        // and in what order.
        registerAction(&SignupForm::first, 5);
        registerAction(&SignupForm::second, 5);
    }
    void first() { actions.push_back("first"); }
    void second() { actions.push_back("second"); }
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return url; }
    bool shouldUseOAuth() override { return useOAuth; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& w) override { w.io("source", "dashboard"); }
    void onBeforeFormSubmitted() override { ++submits; }
    void onFormSubmitted() override { ++submitted; }
    void onPresentingErrorDialog() override { ++errorDialogs; }
};

} // namespace kituitest
