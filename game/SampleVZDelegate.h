#pragma once
// The game's kit delegate: pauses the game while the kit's dashboard covers it and resumes it
// afterwards.

#include "kit/core/VZDelegatesContainer.h"

#include <string>

class GXDirector;

class SampleVZDelegate : public VadoZidorDelegate
{
public:
    // director: the one to pause and resume; nullptr means the shared director at each call.
    explicit SampleVZDelegate(GXDirector* director = nullptr) : m_director(director) {}

    [[nodiscard]] bool respondsToSelector(Selector selector) const override;
    // The frame-rate counter is not drawn under the dashboard; it comes back when the game does.
    void dashboardWillAppear() override;
    void dashboardDidAppear() override;
    void dashboardWillDisappear() override {}
    void dashboardDidDisappear() override;
    // Logs the player that the kit logged in.
    void userLoggedIn(const std::string& userId) override;
    // The kit shows its own approval screen.
    [[nodiscard]] bool showCustomVadoZidorApprovalScreen() override { return false; }

private:
    [[nodiscard]] GXDirector* director() const;
    GXDirector* m_director; //!< not retained
    bool m_fpsWasShown = false;
};
