/*
 * Each test hands the favourite page a review reply directly and reads the result off its labels,
 * button, alpha and layout. make() builds the page for one fixed game inside the fixture's window,
 * and loadReview() then plays the part of the server's answer. The order matters, because
 * loadReview() works on the page that make() stored. Between them the tests cover the two
 * favourite states, the parameters sent on submit, the refusal of an empty text and the landscape
 * slide.
 */
#include "DashboardTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/pages/dashboard/VZFavoriteThisGameController.h"
#include "kit/services/VZDeviceContact.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

class FavoriteThisGame : public DashboardTest
{
protected:
    void TearDown() override
    {
        // The loop ends only when no alert is left, so an alert from one test can't be found as
        // topmost() by the next.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (page && page->isViewLoaded())
            page->view()->removeFromSuperview();
        page = nullptr;
        DashboardTest::TearDown();
    }
    VZFavoriteThisGameController& make()
    {
        makeWindow();
        page = platform::make<VZFavoriteThisGameController>();
        auto game = platform::make<VZGameProfilePageInfo>();
        game->setResourceId("812");
        game->name = "Reef Run";
        // The context game goes in before view() is first called. Its id 812 comes back in the
        // submission URL and its name in the description text.
        page->setPageContextGame(game);
        window->addSubview(page->view());
        return *page;
    }
    void loadReview(bool favorite, const std::string& text)
    {
        auto review = platform::make<VZPlayerReview>();
        // The review carries the flag as the text "true" or "false", not as a bool.
        review->setfavorite(favorite ? "true" : "false");
        review->setReview(text);
        page->onReviewLoaded(VZPaginatedSeries::paginatedSeriesWithObject(review));
        // The tests compare final alphas and positions, so the clock runs on 0.4 s after the reply
        // before they look.
        driver->advance(0.4);
    }
    Ref<VZFavoriteThisGameController> page;
};

TEST_F(FavoriteThisGame, AFavouriteShowsItsReviewAreaAndSubmitAndANonFavouriteHidesThem)
{
    VZFavoriteThisGameController& p = make();
    EXPECT_EQ(p.getFormSubmissionUrl(), "client_applications/812/users/review.xml");
    loadReview(true, "Great fun");
    EXPECT_TRUE(p.isFavorite());
    EXPECT_EQ(p.reviewTextField->text(), "Great fun");
    EXPECT_EQ(p.descriptionLabel->text(),
              "You've added Reef Run to your Favorites. From now on when your friends view your list of "
              "games, this "
              "one will be marked with a star. Press the star again to remove it from your Favorites.");
    EXPECT_EQ(p.reviewArea->alpha(), 1);
    EXPECT_TRUE(p.reviewArea->isUserInteractionEnabled());
    ASSERT_TRUE(p.navigationItem()->rightBarButtonItem());
    EXPECT_EQ(p.navigationItem()->rightBarButtonItem()->title(), "Submit");
    EXPECT_TRUE(p.favoriteButton->imageForState(platform::ControlStateNormal));

    // The writer collects the parameters and the test compares them as ordered pairs, so their
    // order and their nesting under client_application_user are both checked. A parameter without
    // a value would compare as an empty text.
    VZHttpNestedQueryStringWriter w;
    p.addHiddenParameters(w);
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& param : w.getQueryParametersAsOAuthURLRequestParameters())
        sent.emplace_back(param->name(), param->value().value_or(""));
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"client_application_user[review]", "Great fun"},
                        {"client_application_user[favorite]", "true"}}));

    // The second reply goes to the same page, so this checks the way back from favourite, not just
    // a fresh page's state.
    loadReview(false, "");
    EXPECT_FALSE(p.isFavorite());
    EXPECT_EQ(
        p.descriptionLabel->text(),
        "Love the game? Press the star below to make it a Favorite. You'll help support the developer and "
        "share your Favorites with your friends.");
    EXPECT_EQ(p.reviewArea->alpha(), 0);
    EXPECT_FALSE(p.reviewArea->isUserInteractionEnabled());
    EXPECT_FALSE(p.navigationItem()->rightBarButtonItem());
}

TEST_F(FavoriteThisGame, AnEmptyReviewIsRefused)
{
    VZFavoriteThisGameController& p = make();
    loadReview(true, "");
    p.onSubmitReviewPressed();
    platform::AlertBase* alert = platform::AlertBase::topmost();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "You must enter a comment before submitting.");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
}

TEST_F(FavoriteThisGame, InLandscapeTheReviewAreaSlidesInFromTheRightEdge)
{
    // The orientation is set, and answer() called, before make() builds the page.
    landscape = true;
    answer();
    VZFavoriteThisGameController& p = make();
    const float w = p.view()->frame().size.width;
    // Positions are compared by centre, so half the width turns a left edge into a centre. Hidden,
    // the area's left edge lies exactly at w; shown, it lies at 0.3 w. With w = 480 that is 144,
    // while the star moves from 240 to 72.
    const float half = p.reviewArea->frame().size.width / 2;
    loadReview(false, "");
    EXPECT_FLOAT_EQ(p.reviewArea->center().x, w + half) << "off the right edge";
    EXPECT_FLOAT_EQ(p.favoriteButton->center().x, 0.5f * w);
    loadReview(true, "Nice");
    EXPECT_FLOAT_EQ(p.reviewArea->center().x, 0.3f * w + half);
    EXPECT_FLOAT_EQ(p.favoriteButton->center().x, 0.15f * w);
}

} // namespace
