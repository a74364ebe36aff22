/*
 * Keeps one flag, m_isFavorite, in step with the server and redraws the star, the text and the
 * review area from it. Each appearance asks for the player's review, and the answer goes to
 * onGameIsFavorite() or onGameIsNotFavorite(), which set the flag and the whole look together.
 * Star presses and submitted reviews go through updateState(), whose success callback decides what
 * follows. The flag changes only after a request has succeeded, so a failure just takes the
 * loading screen away.
 */
#include "kit/pages/dashboard/VZFavoriteThisGameController.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"

using platform::Ref;

// Builds the page by hand from the dashboard's width. At a width of 320 the text spans x 10 to
// 310, the star 130 to 190 and the review area 10 to 310. The other methods use these views
// without null checks, so the view has to be loaded before they run.
void VZFavoriteThisGameController::loadView()
{
    const platform::Rect b = vz::ui::dashboardBounds();
    auto v = platform::View::viewWithFrame({0, 0, b.size.width, b.size.height});
    v->setBackgroundColor(platform::Color::colorWithRed(44 / 255.0f, 48 / 255.0f, 56 / 255.0f, 1));
    const float w = b.size.width;
    descriptionLabel = platform::Label::labelWithFrame({10, 10, w - 20, 80});
    descriptionLabel->setNumberOfLines(5);
    descriptionLabel->setFont(platform::Font::systemFontOfSize(14));
    descriptionLabel->setTextColor(platform::Color::whiteColor());
    descriptionLabel->setBackgroundColor(platform::Color::clearColor());
    // The frame gives the page less than the dashboard's width: the text, the star and the review
    // follow the page's width.
    descriptionLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    v->addSubview(descriptionLabel.get());
    favoriteButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    favoriteButton->setFrame({w / 2 - 30, 100, 60, 60});
    favoriteButton->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                        platform::AutoresizingFlexibleRightMargin);
    favoriteButton->setAccessibilityLabel("Favorite");
    // The closure holds the controller by bare pointer, so the button must not deliver a touch
    // after the controller is gone.
    favoriteButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { onFavoritePressed(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(favoriteButton.get());
    reviewArea = platform::View::viewWithFrame({10, 170, w - 20, 120});
    reviewArea->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    reviewTextField = VZMultilineTextField::fieldWithFrame({0, 0, w - 20, 120});
    reviewTextField->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    reviewArea->addSubview(reviewTextField.get());
    v->addSubview(reviewArea.get());
    setView(v);
}

// Borrowed pointer: the game set on the page comes first, then the framed stack's, and null if
// neither exists. The name and id getters turn that null into an empty string.
VZGameProfilePageInfo* VZFavoriteThisGameController::getPageContextGame() const
{
    if (m_game)
        return m_game.get();
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        return framed->currentGameContext();
    return nullptr;
}

std::string VZFavoriteThisGameController::getClientApplicationName() const
{
    VZGameProfilePageInfo* g = getPageContextGame();
    return g ? g->name : std::string();
}

std::string VZFavoriteThisGameController::getClientApplicationId() const
{
    VZGameProfilePageInfo* g = getPageContextGame();
    return g ? g->resourceId() : std::string();
}

std::string VZFavoriteThisGameController::getFormSubmissionUrl()
{
    // Nothing when the game's id names no path segment: the form then sends nothing.
    return vz::endpointPath(vz::endpoint(vz::Api::gameFavorite), {getClientApplicationId()})
        .value_or(std::string());
}

void VZFavoriteThisGameController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    // The base class writes its own parameters first, outside the nested scope opened below.
    VZFormControllerHelper::addHiddenParameters(writer);
    writer.openScope("client_application_user", false);
    // An empty review is left out rather than sent as an empty value, while the favorite flag is
    // written either way. The scope has to be closed again, or later parameters would land inside
    // it.
    if (!reviewTextField->text().empty())
        writer.io("review", reviewTextField->text());
    writer.io("favorite", m_isFavorite);
    writer.closeScope();
}

void VZFavoriteThisGameController::onFormSubmitted()
{
    reviewTextField->resignFirstResponder();
    hideLoadingScreen();
    platform::AlertView::alertWithTitle("", "Your comment has been submitted successfully.", nullptr, "OK",
                                        {})
        ->show();
}

void VZFavoriteThisGameController::viewWillAppear(bool animated)
{
    (void)view();
    VZFormControllerHelper::viewWillAppear(animated);
    // Until the answer arrives the review area stays hidden, without animation, so a review field
    // from an earlier visit isn't offered for a game that may no longer be a favorite.
    setReviewAreaAvailable(false, false);
    // Shown before the request goes out, because both of its callbacks end by hiding it.
    showLoadingScreen();
    const std::string id = getClientApplicationId();
    (void)VZClientApplicationService::getPlayerReviewForGame(
        id.empty() ? std::nullopt : std::optional<std::string>(id), std::nullopt,
        VZDelegate(this, &VZFavoriteThisGameController::onReviewLoaded),
        VZDelegate(this, &VZFavoriteThisGameController::onRequestFailed));
}

void VZFavoriteThisGameController::onReviewLoaded(Ref<VZPaginatedSeries> page)
{
    Ref<VZPlayerReview> review;
    // Only the first entry counts. A null page, an empty one or an object of another type leaves
    // the review null, which is treated as not a favorite.
    if (page && page->count() > 0)
        review = platform::ref_cast<VZPlayerReview>(page->objectAtIndex(0));
    // A review whose favorite flag is off is not shown. A favorite without a text gives an empty
    // field.
    if (review && review->favorite())
        onGameIsFavorite(review->review().value_or(std::string()));
    else
        onGameIsNotFavorite();
    hideLoadingScreen();
}

void VZFavoriteThisGameController::setStar(const char* large, const char* phone)
{
    const char* name = vz::ui::isLargeScreen() ? large : phone;
    Ref<platform::PlatformImage> image(VZImageLoader::loadImage(name).get());
    // Both states get the same picture, so the star keeps its look while a finger is on it.
    favoriteButton->setImage(image, platform::ControlStateNormal);
    favoriteButton->setImage(image, platform::ControlStateHighlighted);
}

void VZFavoriteThisGameController::onGameIsNotFavorite()
{
    // The text in the review field is not cleared here. If the player makes the game a favorite
    // again during this visit, onRequestSucceeded() passes that same text back in.
    m_isFavorite = false;
    descriptionLabel->setText(
        "Love the game? Press the star below to make it a Favorite. You'll help support the "
        "developer and share your Favorites with your friends.");
    setStar("VZFavoriteThisGameIconRateOff.png", "VZButtonStarEmpty.png");
    setReviewAreaAvailable(false, true);
}

void VZFavoriteThisGameController::onGameIsFavorite(const std::string& review)
{
    // The flag is set together with the star, the text and the review area, so calling this again
    // for a game that is already a favorite does no harm.
    m_isFavorite = true;
    setStar("VZFavoriteThisGameIconRateOn.png", "VZButtonStarFilled.png");
    reviewTextField->setText(review);
    descriptionLabel->setText(
        "You've added " + getClientApplicationName() +
        " to your Favorites. From now on when your friends view your list of games, this one "
        "will be marked with a star. Press the star again to remove it from your Favorites.");
    setReviewAreaAvailable(true, true);
}

void VZFavoriteThisGameController::onFavoritePressed()
{
    // Asks for the opposite of the current state and sends no review text. The flag itself waits
    // for onIsFavoriteChanged().
    updateState(false, !m_isFavorite, &VZFavoriteThisGameController::onIsFavoriteChanged);
}

void VZFavoriteThisGameController::onIsFavoriteChanged()
{
    // The success callback carries no value, so the new state is the flipped old one: false
    // becomes true, and the redraw then shows the filled star and slides or fades the review area
    // in.
    m_isFavorite = !m_isFavorite;
    onRequestSucceeded();
}

void VZFavoriteThisGameController::onRequestSucceeded()
{
    if (m_isFavorite)
        onGameIsFavorite(reviewTextField->text());
    else
        onGameIsNotFavorite();
    hideLoadingScreen();
}

void VZFavoriteThisGameController::onSubmitReviewPressed()
{
    reviewTextField->resignFirstResponder();
    // An empty comment stops here, before the loading screen is shown or a request is sent.
    if (reviewTextField->text().empty())
    {
        platform::AlertView::alertWithTitle("", "You must enter a comment before submitting.", nullptr, "OK",
                                            {})
            ->show();
        return;
    }
    // A review travels with the request that makes the game a favorite, so submitting one also
    // confirms the favorite. The flag needs no change afterwards, as "Submit" is offered only for
    // a favorite.
    updateState(true, true, &VZFavoriteThisGameController::onReviewSubmitted);
}

void VZFavoriteThisGameController::onReviewSubmitted()
{
    hideLoadingScreen();
    platform::AlertView::alertWithTitle("", "Your comment has been submitted.", nullptr, "OK", {})->show();
}

void VZFavoriteThisGameController::onRequestFailed()
{
    hideLoadingScreen();
}

// The caller picks the success callback, while failures share onRequestFailed(). One of the two
// must run to remove the loading screen shown here. A missing game id is passed on as no value
// instead of an empty string.
void VZFavoriteThisGameController::updateState(bool sendReview, bool makeFavorite,
                                               void (VZFavoriteThisGameController::*success)())
{
    showLoadingScreen();
    const std::string id = getClientApplicationId();
    const std::optional<std::string> game = id.empty() ? std::nullopt : std::optional<std::string>(id);
    const VZDelegate onFailure(this, &VZFavoriteThisGameController::onRequestFailed);
    if (makeFavorite)
    {
        std::optional<std::string> review;
        // The review is sent only if the caller asks for it and it has text, so a plain star press
        // carries none. The branch that removes the favorite has no review to pass at all.
        if (sendReview && !reviewTextField->text().empty())
            review = reviewTextField->text();
        (void)VZClientApplicationService::makeGameFavorite(game, review, VZDelegate(this, success),
                                                           onFailure);
    }
    else
        (void)VZClientApplicationService::unfavoriteGame(game, VZDelegate(this, success), onFailure);
}

void VZFavoriteThisGameController::setReviewAreaAvailable(bool available, bool animate)
{
    const float w = view()->frame().size.width;
    // In landscape the star makes room and the review area slides in from the right. With a width
    // of 480 and a review area 460 wide, the star's center moves from 240 to 72, and the area's
    // center from 710 to 374, so its left edge goes from 480, just outside the page, to 144.
    if (vz::ui::isInLandscapeMode())
    {
        if (animate)
        {
            // The position changes must lie between beginAnimations and commitAnimations to be
            // animated; without the pair they take effect at once.
            platform::View::beginAnimations("slidingIn");
            platform::View::setAnimationDuration(kReviewAreaAnimation);
        }
        const float half = reviewArea->frame().size.width / 2;
        favoriteButton->setCenter({available ? 0.15f * w : 0.5f * w, favoriteButton->center().y});
        reviewArea->setCenter({available ? 0.3f * w + half : w + half, reviewArea->center().y});
        if (animate)
            platform::View::commitAnimations();
    }
    else
    {
        // In portrait the area keeps its place and only fades, so its touches are switched off
        // along with it.
        reviewArea->setUserInteractionEnabled(available);
        if (animate)
        {
            platform::View::beginAnimations("fadingIn");
            platform::View::setAnimationDuration(kReviewAreaAnimation);
        }
        reviewArea->setAlpha(available ? 1 : 0);
        if (animate)
            platform::View::commitAnimations();
    }
    if (available)
        navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
            "Submit", platform::BarButtonItemStyle::Plain,
            [this](platform::BarButtonItem&) { onSubmitReviewPressed(); }));
    else
    {
        // Hiding the area also puts the keyboard away and removes "Submit", so no review can be
        // sent from a field the player can't see.
        reviewTextField->resignFirstResponder();
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}
