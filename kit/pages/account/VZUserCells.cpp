#include "kit/pages/account/VZUserCells.h"

#include "kit/kernel/VZImageCache.h"
#include "platform/graphics/Font.h"

#include <algorithm>
#include <string>

using platform::Label;
using platform::Rect;
using platform::Ref;

namespace
{
constexpr float kUserRowHeight = 52;

Ref<Label> rowLabel(platform::View& parent, Rect frame, float size, bool bold)
{
    auto label = Label::labelWithFrame(frame);
    label->setFont(bold ? platform::Font::boldSystemFontOfSize(size)
                        : platform::Font::systemFontOfSize(size));
    label->setBackgroundColor(platform::Color::clearColor());
    parent.addSubview(label.get());
    return label;
}
} // namespace

void VZUserCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // As high as the picture and its margins (6 + 40 + 6), so that the picture and the relationship
    // marker under its corner stay inside the row.
    platform::Rect row = frame();
    row.size.height = std::max(row.size.height, kUserRowHeight);
    setFrame(row);
    platform::View& content = *contentView();
    // Laid out for the row's width (320 points on a phone): the score column at its end.
    const float w = content.bounds().size.width;
    if (!profilePictureView)
    {
        profilePictureView = platform::make<VZImageView>();
        (void)profilePictureView->initWithFrame({6, 6, 40, 40});
        content.addSubview(profilePictureView.get());
    }
    if (!nameLabel)
        nameLabel = rowLabel(content, {54, 4, w - 130, 20}, 16, true);
    if (!lastPlayedGameLabel)
        lastPlayedGameLabel = rowLabel(content, {54, 26, w - 130, 18}, 12, false);
    if (!gamerScoreLabel)
        gamerScoreLabel = rowLabel(content, {w - 72, 4, 48, 20}, 13, true);
    if (!dedirScoreIconImageView)
    {
        dedirScoreIconImageView = platform::make<platform::ImageView>();
        (void)dedirScoreIconImageView->initWithFrame({w - 22, 6, 16, 16});
        dedirScoreIconImageView->setImage(VZImageLoader::loadImage("VZDedirPointsWhite.png"),
                                          "VZDedirPointsWhite.png");
        content.addSubview(dedirScoreIconImageView.get());
    }
    if (!relationshipIndicator)
    {
        relationshipIndicator = platform::make<VZUserRelationshipIndicator>();
        (void)relationshipIndicator->initWithFrame({36, 36, 16, 16});
        content.addSubview(relationshipIndicator.get());
    }
    if (!onlineLabel)
    {
        onlineLabel = rowLabel(content, {w - 72, 26, 66, 18}, 11, true);
        onlineLabel->setText("Online");
        onlineLabel->setHidden(true);
    }
    // A row made wider later keeps them so.
    for (platform::View* v : {static_cast<platform::View*>(nameLabel.get()),
                              static_cast<platform::View*>(lastPlayedGameLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    for (platform::View* v : {static_cast<platform::View*>(gamerScoreLabel.get()),
                              static_cast<platform::View*>(dedirScoreIconImageView.get()),
                              static_cast<platform::View*>(onlineLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
}

void VZUserCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto user = platform::ref_cast<VZUser>(resource);
    if (!user)
        return;
    if (nameLabel)
        nameLabel->setText(user->name());
    if (profilePictureView)
        profilePictureView->useProfilePictureFromUser(user.get());
    if (gamerScoreLabel)
        gamerScoreLabel->setText(std::to_string(user->gamerScore()));
    std::string word;
    if (user->online())
    {
        word = "playing";
        if (onlineLabel)
            onlineLabel->setHidden(false);
    }
    else
    {
        if (onlineLabel)
            onlineLabel->setHidden(true);
        word = user->isLocalUser() ? "You are playing" : "Last played";
    }
    if (lastPlayedGameLabel)
        lastPlayedGameLabel->setText(word + " " + user->lastPlayedGameName());
    if (relationshipIndicator)
        relationshipIndicator->setUser(user.get());
}

void VZUserCell::setEditing(bool editing, bool animated)
{
    VZTableCellHelper::setEditing(editing, animated);
    const float alpha = editing ? 0.0f : 1.0f;
    if (dedirScoreIconImageView)
        dedirScoreIconImageView->setAlpha(alpha);
    if (gamerScoreLabel)
        gamerScoreLabel->setAlpha(alpha);
}

void VZSelectableUserCell::initVZTableCellHelper(const std::string& name)
{
    VZUserCell::initVZTableCellHelper(name);
    if (!checkbox)
    {
        checkbox = platform::make<platform::ImageView>();
        (void)checkbox->initWithFrame({290, 14, 24, 24});
        contentView()->addSubview(checkbox.get());
    }
    setChecked(m_checked);
}

void VZSelectableUserCell::layoutSubviews()
{
    VZUserCell::layoutSubviews();
    if (!checkbox)
        return;
    constexpr float margin = 6;
    platform::Rect box = checkbox->frame();
    box.origin.x = contentView()->bounds().size.width - box.size.width - margin;
    checkbox->setFrame(box);
}

void VZSelectableUserCell::setChecked(bool checked)
{
    m_checked = checked;
    if (!checkbox)
        return;
    const char* name = checked ? "VZCheckBoxSelected.png" : "VZCheckBox.png";
    checkbox->setImage(VZImageLoader::loadImage(name), name);
}
