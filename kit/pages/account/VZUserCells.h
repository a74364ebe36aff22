#pragma once
// The rows that show one kit player in a list: the plain user row ("User") and the same row with a
// check box for pages where the player picks several users ("SelectableUser"). Their views are made
// in code when no layout file names them; a layout file may connect the same outlets instead.

#include "kit/core/VZUser.h"
#include "kit/pages/common/VZCheckableCell.h"
#include "kit/ui/VZDrawnViews.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class VZUserCell : public VZTableCellHelper
{
public:
    // Makes the row's views (those a layout file did not connect).
    void initVZTableCellHelper(const std::string& name) override;
    // The row's player: name, picture, score, the state word before the last played game, the
    // online label and the relationship marker.
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
    // The score and its icon are fully transparent while the row shows its delete control.
    void setEditing(bool editing, bool animated = false) override;
    [[nodiscard]] const char* className() const override { return "VZUserCell"; }

    platform::Ref<VZImageView> profilePictureView;
    platform::Ref<platform::Label> nameLabel;
    platform::Ref<platform::Label> lastPlayedGameLabel;
    platform::Ref<platform::Label> gamerScoreLabel;
    platform::Ref<VZUserRelationshipIndicator> relationshipIndicator;
    platform::Ref<platform::ImageView> dedirScoreIconImageView;
    platform::Ref<platform::Label> relationshipDescription;
    platform::Ref<platform::ImageView> presenceIcon;
    platform::Ref<platform::Label> onlineLabel;
};

class VZSelectableUserCell : public VZUserCell, public vz::pages::VZCheckableCell
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    // Stores the state and shows "VZCheckBoxSelected.png" or "VZCheckBox.png".
    void setChecked(bool checked) override;
    // The box keeps to the row's right edge, whatever the row's width.
    void layoutSubviews() override;
    [[nodiscard]] bool checked() const { return m_checked; }
    [[nodiscard]] const char* className() const override { return "VZSelectableUserCell"; }

    platform::Ref<platform::ImageView> checkbox;

private:
    bool m_checked = false;
};
