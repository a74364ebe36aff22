/*
 * Checks badges, styled buttons and the button panel by building real views and reading back their
 * frames, colours, images and hidden flags. The fixtures rest on KitScreen, which sets the bundle
 * paths, the image cache and the small-screen answer before a test starts. Text widths are
 * measured with the label's own font rather than written as numbers, while grid positions are
 * worked out from the sizes a test passes in. Where a position is set by layout, layoutIfNeeded
 * has to run before the frame is read.
 */
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZButtonPanel.h"
#include "kit/ui/VZDefaultButton.h"
#include "platform/graphics/StringDrawing.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <cmath>

using namespace platform;

namespace
{

class Badges : public kituitest::KitScreen
{
};

TEST_F(Badges, StartHiddenWithZeroAndWidenWithTheirTextKeepingCentred)
{
    auto badge = VZBadgeView::redBadge();
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->label()->text(), "0");
    EXPECT_EQ(badge->frame().size, VZBadgeView::minimumSize());
    badge->setFrame({100, 10, 29, 29});

    badge->setValue(9);
    EXPECT_FALSE(badge->isHidden());
    Rect nine = badge->frame();
    auto font = badge->label()->font();
    EXPECT_NEAR(badge->label()->frame().size.width, sizeWithFont("9", *font).width, 1e-3);

    badge->setValue(10);
    Rect ten = badge->frame();
    // The badge widens by the difference of the measured texts, and its x moves left by half of
    // that, rounded up. A growth of 7 would move x by 4, so the centre would end half a point
    // further left.
    float growth = sizeWithFont("10", *font).width - sizeWithFont("9", *font).width;
    ASSERT_GT(growth, 0);
    EXPECT_NEAR(ten.size.width - nine.size.width, growth, 1e-3);
    EXPECT_NEAR(nine.origin.x - ten.origin.x, std::ceil(growth / 2), 1e-3);
    EXPECT_EQ(badge->value(), 10);
    // The label follows the badge's width: it exactly fits the text.
    EXPECT_NEAR(badge->label()->frame().size.width, sizeWithFont("10", *font).width, 1e-3);

    // A zero that arrives as text hides the badge just as the starting zero does.
    badge->setValueText("0");
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(Badges, NeverShrinkBelowTheMinimumSize)
{
    auto badge = VZBadgeView::greenBadge();
    ASSERT_TRUE(badge);
    // The size is read straight back without a layout, so setFrame itself has to raise 5 by 5 to
    // the minimum.
    badge->setFrame({0, 0, 5, 5});
    EXPECT_EQ(badge->frame().size, (Size{29, 29}));
    badge->setValueText("");
    EXPECT_GE(badge->frame().size.width, 29);
}

TEST_F(Badges, TheBadgeButtonKeepsItsBadgeAtTheInterfaceFilesOffset)
{
    auto parent = View::viewWithFrame({0, 0, 320, 480});
    auto button = make<VZBadgeButton>();
    ASSERT_TRUE(button->initWithFrame({50, 50, 60, 40}));
    auto badge = VZBadgeView::redBadge();
    // The badge is placed in the parent's coordinates, not the button's: it lies 95 - 50 = 45 to
    // the right of the button's origin and 40 - 50 = -10 down from it.
    badge->setFrame({95, 40, 29, 29});
    button->setBadgeView(badge);
    parent->addSubview(button.get());
    // Inserted just above the button in the new superview.
    ASSERT_EQ(parent->subviews().size(), 2u);
    EXPECT_EQ(parent->subviews()[1].get(), badge.get());
    // Before awakeFromNib the badge is not moved.
    button->setFrame({60, 50, 60, 40});
    EXPECT_EQ(badge->frame().origin, (Point{95, 40}));
    // The button returns to x 50 first, so that the two frames differ by (45, -10) when
    // awakeFromNib runs.
    button->setFrame({50, 50, 60, 40});
    button->awakeFromNib();
    EXPECT_EQ(button->badgeOffset(), (Point{45, -10}));
    // Moving by the centre must carry the badge too. A 60 by 40 button centred at (200, 300) has
    // its origin at (170, 280), so the badge goes to (215, 270).
    button->setCenter({200, 300});
    Rect b = button->frame();
    EXPECT_EQ(badge->frame().origin, (Point{b.origin.x + 45, b.origin.y - 10}));
    // The number is passed on to the badge, which has been hidden since it was made and shows now
    // because 3 is not zero.
    button->setBadgeNumber(3);
    EXPECT_EQ(button->badgeNumber(), 3);
    EXPECT_FALSE(badge->isHidden());
}

class StyledButtons : public kituitest::KitScreen
{
};

TEST_F(StyledButtons, OnlyABlackOrDefaultBlueTitleTurnsWhite)
{
    struct Case
    {
        const char* name;
        Ref<Color> chosen;
        bool white;
    };
    // Black counts in both its RGB and its grey form, and the blue is matched by its components.
    // Alpha counts as well: half-transparent black is not taken for black and keeps its colour.
    for (const Case& c :
         {Case{"RGB black", Color::colorWithRed(0, 0, 0, 1), true},
          Case{"grey black", Color::colorWithWhite(0, 1), true},
          Case{"default blue", Color::colorWithRed(50 / 255.f, 79 / 255.f, 133 / 255.f, 1), true},
          Case{"red", Color::redColor(), false},
          Case{"half black", Color::colorWithRed(0, 0, 0, 0.5f), false}})
    {
        auto b = make<VZGreenBorderedButton>();
        ASSERT_TRUE(b->initWithCoder({0, 0, 120, 30}, c.chosen));
        bool white = *b->titleColorForState(ControlStateNormal) == *Color::whiteColor();
        EXPECT_EQ(white, c.white) << c.name;
        // A title turned white also gets a dark grey shadow when highlighted and stays white when
        // disabled. For the colours that are kept, these states are not checked.
        if (c.white)
        {
            EXPECT_TRUE(*b->titleShadowColorForState(ControlStateHighlighted) == *Color::darkGrayColor())
                << c.name;
            EXPECT_TRUE(*b->titleColorForState(ControlStateDisabled) == *Color::whiteColor()) << c.name;
        }
        // The shadow offset does not depend on the chosen colour, so it is checked for all five
        // cases.
        EXPECT_EQ(b->titleShadowOffset(), (Size{0, -1})) << c.name;
    }
}

TEST_F(StyledButtons, ABevelButtonsShadowIsHalfBlack)
{
    auto b = make<VZBevelButton>();
    ASSERT_TRUE(b->initWithCoder({0, 0, 120, 30}));
    // Asserted before the pointer is followed, so a missing colour ends the test instead of
    // crashing it; the image below is treated the same way.
    ASSERT_TRUE(b->titleShadowColorForState(ControlStateNormal));
    EXPECT_FLOAT_EQ(b->titleShadowColorForState(ControlStateNormal)->alpha(), 0.5f);
    ASSERT_TRUE(b->backgroundImageForState(ControlStateNormal));
    EXPECT_EQ(b->backgroundImageForState(ControlStateNormal)->topCapHeight(), 1);
}

TEST_F(StyledButtons, BackgroundsAreStretchedFromTheMiddleAndSetTheHeight)
{
    auto b = VZDefaultButton::greenButton({10, 10, 200, 99});
    ASSERT_TRUE(b);
    auto normal = b->backgroundImageForState(ControlStateNormal);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->leftCapWidth(), 15);
    EXPECT_EQ(normal->topCapHeight(), 0);
    // The height of 99 asked for gives way to 32, while the origin and the width of 200 stay as
    // given.
    EXPECT_EQ(b->frame(), Rect(10, 10, 200, 32));
    EXPECT_TRUE(b->backgroundImageForState(ControlStateHighlighted));
    // No images at all for the text button.
    auto t = VZDefaultButton::textButton({0, 0, 50, 20});
    EXPECT_FALSE(t->backgroundImageForState(ControlStateNormal));
    // With no image to set it, the height stays at the 20 asked for.
    EXPECT_EQ(t->frame().size.height, 20);
}

TEST_F(StyledButtons, TheGreenBorderedButtonUsesTheLargeScreenNormalImageButTheCommonHitImage)
{
    // The fixture starts with a small screen, so the answer is switched before the name is asked
    // for and the button is built. The image name follows the answer at each call, as the last
    // check shows after switching back.
    setLargeScreen(true);
    EXPECT_EQ(VZDefaultButton::buttonImageName("Green"), "VZButtonGreenIPad.png");
    auto b = VZDefaultButton::greenBoderedButton({0, 0, 200, 10});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->backgroundImageForState(ControlStateNormal)->size().height, 54); // the IPad picture
    EXPECT_EQ(b->backgroundImageForState(ControlStateHighlighted)->size().height, 44);
    setLargeScreen(false);
    EXPECT_EQ(VZDefaultButton::buttonImageName("Green"), "VZButtonGreen.png");
}

TEST_F(StyledButtons, TheIconSitsBesideTheTitleAndHidesWithTheButton)
{
    auto parent = View::viewWithFrame({0, 0, 320, 480});
    auto b = VZDefaultButton::textButton({20, 40, 200, 44});
    auto icon = ImageView::imageViewWithImage(VZImageLoader::loadImage("VZDedirPointsWhite.png"));
    parent->addSubview(b.get());
    // The icon is added to the parent beside the button, not inside it. Its centre is therefore in
    // the parent's coordinates, and hiding the button would not hide it unless the button passes
    // that on.
    parent->addSubview(icon.get());
    b->setIconImageView(icon);
    b->setTitleForAllStates("Play");
    EXPECT_EQ(b->contentEdgeInsets().left, 16 + 4);
    b->layoutIfNeeded();
    // Across, the button's x of 20 plus 10 plus 8 gives 38; down, its y of 40 plus half its height
    // of 44 gives 62.
    EXPECT_EQ(icon->center(), (Point{20 + 10 + 8, 40 + 22}));
    b->setHidden(true);
    EXPECT_TRUE(icon->isHidden());
}

class ButtonPanel : public kituitest::KitScreen
{
protected:
    VZPointer<VZButtonPanel> panel(float w, float h, int count)
    {
        // Slots of 60 by 60 with gaps of 10 repeat every 70 points both ways, which the expected
        // positions below rely on. The last argument is the placeholder image, left empty here.
        return VZButtonPanel::panelWithFrame({0, 0, w, h}, count, {60, 60}, {10, 10}, {});
    }
    static VZPointer<Button> button()
    {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setFrame({0, 0, 60, 60});
        return b;
    }
};

TEST_F(ButtonPanel, FillsEverySlotWithAPlaceholder)
{
    auto p = panel(320, 200, 5);
    EXPECT_EQ(p->buttons().size(), 5u);
    EXPECT_EQ(p->subviews().size(), 5u);
    EXPECT_EQ(p->autoresizingMask(), unsigned(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight));
    auto withImage = VZButtonPanel::panelWithFrame({0, 0, 320, 200}, 2, {60, 60}, {10, 10},
                                                   VZImageLoader::loadImage("VZProfileIconDefault.png"));
    auto* slot = dynamic_cast<ImageView*>(withImage->buttons()[0].get());
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->contentMode(), ContentMode::Center);
    // No layout has run on this panel, so the slot has its size but still lies at the origin.
    EXPECT_EQ(slot->frame(), Rect(0, 0, 60, 60));
}

TEST_F(ButtonPanel, GridPositions)
{
    struct Case
    {
        const char* name;
        float w, h;
        int count, fixedColumns;
        bool centred, navBar;
        std::vector<Point> origins; // of the first slots
        int hiddenFrom;             // first hidden slot, or -1
    };
    // Width 320: floor(330 / 70) = 4 columns, first x = round((320 - 270) / 2) = 25.
    // Height 150: floor(160 / 70) = 2 rows; centred y = round((150 - 130) / 2) = 10.
    const Case cases[] = {
        {"four across",
         320,
         150,
         6,
         0,
         false,
         false,
         {{25, 0}, {95, 0}, {165, 0}, {235, 0}, {25, 70}, {95, 70}},
         -1},
        {"centred down",
         320,
         150,
         6,
         0,
         true,
         false,
         {{25, 10}, {95, 10}, {165, 10}, {235, 10}, {25, 80}},
         -1},
        {"fixed columns", 320, 150, 3, 2, false, false, {{95, 0}, {165, 0}, {95, 70}}, -1},
        {"nav bar raises the first row",
         320,
         150,
         6,
         0,
         false,
         true,
         {{25, -15}, {95, -15}, {165, -15}, {235, -15}, {25, 70}},
         -1},
        {"nav bar with three slots", 320, 150, 3, 0, false, true, {{25, 0}, {95, 0}, {165, 0}}, -1},
        {"leftovers hide", 320, 80, 6, 0, false, false, {{25, 0}, {95, 0}, {165, 0}, {235, 0}}, 4},
    };
    // Two fixed columns are 130 wide, so x starts at (320 - 130) / 2 = 95 and the third slot drops
    // to y 70. At a height of 80 there is floor(90 / 70) = 1 row, which holds four of the six
    // slots, so slots 4 and 5 hide. The bar moves only the first row of six, to -15, and leaves
    // the second at 70; three slots stay at 0.
    for (const Case& c : cases)
    {
        auto p = panel(c.w, c.h, c.count);
        p->setFixedNumColumns(c.fixedColumns);
        p->setCenteredVertically(c.centred);
        p->setWithNavBar(c.navBar);
        p->layoutIfNeeded();
        // A case may list fewer origins than the panel has slots; the centred one checks five of
        // six.
        for (std::size_t i = 0; i < c.origins.size(); ++i)
        {
            EXPECT_EQ(p->buttons()[i]->frame().origin, c.origins[i]) << c.name << " slot " << i;
            EXPECT_FALSE(p->buttons()[i]->isHidden()) << c.name << " slot " << i;
        }
        if (c.hiddenFrom >= 0)
        {
            for (std::size_t i = std::size_t(c.hiddenFrom); i < p->buttons().size(); ++i)
                EXPECT_TRUE(p->buttons()[i]->isHidden()) << c.name << " slot " << i;
        }
    }
}

TEST_F(ButtonPanel, TheHeaderIsCentredAtTheTopAndCountsForCentring)
{
    auto p = panel(320, 220, 4);
    auto header = View::viewWithFrame({0, 0, 100, 70});
    p->setHeaderView(header);
    p->setCenteredVertically(true);
    p->layoutIfNeeded();
    // The header keeps its size and is centred across: (320 - 100) / 2 = 110.
    EXPECT_EQ(header->frame(), Rect(110, 0, 100, 70));
    // Rows floor((10 + 220 - 70) / 70) = 2: y = round(70 + (150 - 130) / 2) = 80.
    EXPECT_EQ(p->buttons()[0]->frame().origin, (Point{25, 80}));
    auto other = View::viewWithFrame({0, 0, 10, 10});
    p->setHeaderView(other);
    // Setting another header has to take the earlier one out of the panel, or both would be shown.
    EXPECT_EQ(header->superview(), nullptr);
}

TEST_F(ButtonPanel, SetButtonWrapsItAndIgnoresPositionsOutsideTheSlots)
{
    auto p = panel(320, 150, 3);
    auto b = button();
    // Disabled and hidden on purpose, so that the checks below prove setButton turns both back.
    b->setEnabled(false);
    b->setHidden(true);
    // Holding a reference keeps the placeholder alive after the panel lets it go, so its superview
    // can still be asked for.
    Ref<View> old = p->buttons()[1];
    p->setButton(b, 1);
    EXPECT_EQ(old->superview(), nullptr);
    Ref<VZButtonPanelEntry> entry(dynamic_cast<VZButtonPanelEntry*>(p->buttons()[1].get()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->button(), b.get());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->frame().origin, (Point{0, 0}));

    // Valid positions are 0 to 2, so these lie just below, just past and far past the slots; none
    // may add a slot.
    for (int bad : {-1, 3, 100})
    {
        p->setButton(button(), bad);
        EXPECT_EQ(p->buttons().size(), 3u) << bad;
    }

    // The panel is handed the button, not its slot, and must find the entry around it. The
    // decoration has to be the entry's last subview so that it is drawn over the button.
    p->disableButton(b.get(), VZImageLoader::loadImage("VZFriendshipIndicatorFollowedByLocalUser.png"));
    EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(entry->decoration());
    EXPECT_EQ(entry->subviews().back().get(), entry->decoration());

    // Emptying the panel keeps its three slots: the entry leaves the view tree and slot 1 is no
    // longer an entry.
    p->removeAllButtons();
    EXPECT_EQ(p->buttons().size(), 3u);
    EXPECT_EQ(entry->superview(), nullptr);
    EXPECT_FALSE(dynamic_cast<VZButtonPanelEntry*>(p->buttons()[1].get()));
}

TEST_F(ButtonPanel, MoreSlotsGetPlaceholdersFewerOnlyLowerTheCount)
{
    auto p = panel(320, 150, 2);
    p->setMaxButtons(4);
    EXPECT_EQ(p->buttons().size(), 4u);
    // Lowering the limit removes no views, so buttons().size() can exceed maxButtonCount().
    p->setMaxButtons(1);
    EXPECT_EQ(p->maxButtonCount(), 1);
    EXPECT_EQ(p->buttons().size(), 4u);
    // The lowered count is the limit for setButton.
    p->setButton(button(), 2);
    // Slot 2 still exists as a view, but 2 is not below the limit of 1, so it does not receive the
    // button.
    EXPECT_FALSE(dynamic_cast<VZButtonPanelEntry*>(p->buttons()[2].get()));
}

} // namespace
