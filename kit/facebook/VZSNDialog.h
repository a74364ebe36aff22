#pragma once
// The kit's login dialog for large screens: narrower in landscape on the pad, and slid out of the
// keyboard's way (150 points, by the dashboard orientation) instead of the frame's keyboard
// handling. On other screens it behaves as the plain login dialog.

#include "kit/facebook/SNDialog.h"

class VZSNDialog : public SNLoginDialog
{
public:
    static constexpr float kSlideDistance = 150;
    static constexpr float kLandscapeWidth = 400;

    using SNLoginDialog::SNLoginDialog;

    // Shows the dialog (the view is not used), then narrows it in landscape on the pad.
    void showInView(platform::View* view);
    void keyboardWillShow(const platform::Notification& notification) override;
    void keyboardWillHide(const platform::Notification& notification) override;
    // Slides the dialog up (or back down) by the dashboard orientation; nothing when already there.
    void moveUp(bool up);
    [[nodiscard]] bool isSlidUp() const { return m_isSlidUp; }
    [[nodiscard]] const char* className() const override { return "VZSNDialog"; }

private:
    bool m_isSlidUp = false;
};
