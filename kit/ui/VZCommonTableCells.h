#pragma once
// The shared rows and header of the kit's table pages: the leading cell (a title and up to three
// small pictures, used for profile comparison), the trailing cells with a message or a "view all"
// text, and the plain table header ("PlainTableHeader"). Their interface files may replace the
// layout each makes in code; the outlets keep the same names.

#include "kit/ui/VZImageView.h"
#include "kit/ui/VZNibLoader.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableControllerHelper.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <functional>

class VZDefaultLeadingCell : public VZTableCellHelper, public VZNibParticipant
{
public:
    // The left icon's action: called with the target.
    using Selector = std::function<void(platform::Object& target)>;

    void initVZTableCellHelper(const std::string& name) override;
    bool setOutlet(const std::string& name, platform::Object* object) override;

    // The target is not retained.
    void setCallbackTarget(platform::Object* target) { m_callbackTarget = target; }
    void setLeftIconSelector(Selector selector) { m_leftIconSelector = std::move(selector); }
    // Nothing unless both a target and a selector are set.
    void onClickedLeftIcon();
    void onClickedRightIcon() {}
    void onClickedSecondFromRightIcon() {}

    void enableLeftIconView();
    void enableLeftIconViewWithImageUrl(const std::string& url, const std::string& defaultImage);
    void enableRightIconView();
    void enableSecondFromRightIconView();
    void enableBothRightIconViews();
    void disableRightIconView();
    void disableSecondFromRightIconView();
    // The title container then has equal margins.
    void disableBothRightIconViews();
    // With no user or the local user: the right icon shows the local player, the second is hidden;
    // with another user: the second shows the local player and the right one that user.
    void populateRightIconsAsComparison(const platform::Object* user);

    [[nodiscard]] platform::Label* headerLabel() const { return m_headerLabel.get(); }
    [[nodiscard]] platform::View* headerContainerView() const { return m_headerContainerView.get(); }
    [[nodiscard]] VZImageView* leftIconView() const { return m_leftIconView.get(); }
    [[nodiscard]] VZImageView* rightIconView() const { return m_rightIconView.get(); }
    [[nodiscard]] VZImageView* secondFromRightIconView() const { return m_secondFromRightIconView.get(); }
    [[nodiscard]] const char* className() const override { return "VZDefaultLeadingCell"; }

private:
    void showLocalPlayer(VZImageView& icon);

    platform::Ref<platform::Label> m_headerLabel;
    platform::Ref<platform::View> m_headerContainerView;
    platform::Ref<VZImageView> m_leftIconView;
    platform::Ref<VZImageView> m_rightIconView;
    platform::Ref<VZImageView> m_secondFromRightIconView;
    platform::Object* m_callbackTarget = nullptr;
    Selector m_leftIconSelector;
};

// A trailing row holding a message; the page sets its text.
class VZPlainMessageTrailingCell : public VZTableCellHelper, public VZNibParticipant
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    bool setOutlet(const std::string& name, platform::Object* object) override;
    [[nodiscard]] platform::Label* messageLabel() const { return m_messageLabel.get(); }
    [[nodiscard]] const char* className() const override { return "VZPlainMessageTrailingCell"; }

private:
    platform::Ref<platform::Label> m_messageLabel;
};

// A trailing row with a link text to the full list, in the cell's text label.
class VZTrailingViewAllCell : public VZTableCellHelper
{
public:
    [[nodiscard]] const char* className() const override { return "VZTrailingViewAllCell"; }
};

// The table header "PlainTableHeader": a title over a stretchable background, 60 points high.
class VZPlainTableHeaderController : public VZViewController,
                                     public VZTableControllerHeader,
                                     public VZNibParticipant
{
public:
    void loadView() override;
    bool setOutlet(const std::string& name, platform::Object* object) override;
    // The background image becomes stretchable with caps 11 (left) and 22 (top).
    void awakeFromNib() override;
    // Its view becomes (0, 0, table width, 60).
    void resizeView(platform::View& tableView) override;
    [[nodiscard]] platform::Label* headerLabel() const { return m_headerLabel.get(); }
    [[nodiscard]] platform::ImageView* bgView() const { return m_bgView.get(); }

private:
    platform::Ref<platform::Label> m_headerLabel;
    platform::Ref<platform::ImageView> m_bgView;
};

namespace vz::ui
{
// Registers the shared cells and header with the kit's class registry.
void registerCommonTableCells();
} // namespace vz::ui
