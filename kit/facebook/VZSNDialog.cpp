/*
 * Adapts the login dialog to large screens by changing its bounds and center. showInView shows it
 * first and then narrows it; the keyboard callbacks either slide it through moveUp or leave the
 * work to the base class.
 */
#include "kit/facebook/VZSNDialog.h"

#include "kit/facebook/SNKitAnswers.h"

void VZSNDialog::showInView(platform::View*)
{
    show();
    if (!isShowing() || !SNKitAnswers::landscapeOnPad())
        return;
    // The dialog's own rectangle (before its pop-in scale and rotation), so that the width is the
    // dialog's and not that of the box around its turned picture.
    const platform::Rect b = bounds();
    // The left edge is kept while the width shrinks. With center x 512 and width 600 it lies at
    // 212, so the new center x is 412, or 462 in orientation 3.
    platform::Point origin{center().x - b.size.width / 2, center().y - b.size.height / 2};
    if (SNKitAnswers::orientation() == 3)
        origin.x += 50;
    setBounds({b.origin, {kLandscapeWidth, b.size.height}});
    setCenter({origin.x + kLandscapeWidth / 2, origin.y + b.size.height / 2});
}

void VZSNDialog::keyboardWillShow(const platform::Notification& notification)
{
    if (SNKitAnswers::largeScreen())
        moveUp(true);
    else
        SNLoginDialog::keyboardWillShow(notification);
}

void VZSNDialog::keyboardWillHide(const platform::Notification& notification)
{
    if (SNKitAnswers::largeScreen())
        moveUp(false);
    else
        SNLoginDialog::keyboardWillHide(notification);
}

void VZSNDialog::moveUp(bool up)
{
    // A repeated keyboard notification must not add a second 150 points.
    if (up == m_isSlidUp)
        return;
    m_isSlidUp = up;
    // The sign turns the same switch into the way back: in orientation 1, up changes y by -150 and
    // down by +150.
    const float d = up ? kSlideDistance : -kSlideDistance;
    platform::Point delta{};
    switch (SNKitAnswers::orientation())
    {
    case 1:
        delta.y = -d;
        break;
    case 2:
        delta.y = d;
        break;
    case 3:
        delta.x = d;
        break;
    case 4:
        delta.x = -d;
        break;
    default:
        return;
    }
    platform::View::beginAnimations("VZSNDialogMoveUp");
    setCenter({center().x + delta.x, center().y + delta.y});
    platform::View::commitAnimations();
}
