#pragma once
// Making the game a favourite and reviewing it: a star that makes the game a favourite (or no
// longer one), and, for a favourite, a review field that is sent with "Submit".

#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZFormControllerHelper.h"
#include "kit/ui/VZTextFields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <optional>
#include <string>

class VZGameProfilePageInfo;
class VZPaginatedSeries;

class VZFavoriteThisGameController : public VZFormControllerHelper
{
public:
    static constexpr double kReviewAreaAnimation = 0.325;

    bool canReceiveCallbacksNow() override { return true; }
    void loadView() override;
    void viewWillAppear(bool animated) override;

    std::string singularResourceName() override { return ""; }
    void registerActionsNow() override {}
    std::string getFormSubmissionUrl() override;
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    void onFormSubmitted() override;

    void onFavoritePressed();
    void onSubmitReviewPressed();
    void onReviewLoaded(platform::Ref<VZPaginatedSeries> page);
    void onGameIsFavorite(const std::string& review);
    void onGameIsNotFavorite();
    void onIsFavoriteChanged();
    void onRequestSucceeded();
    void onReviewSubmitted();
    void onRequestFailed();
    void setReviewAreaAvailable(bool available, bool animate);

    // The game the page is about (the framed stack's game context unless set).
    void setPageContextGame(platform::Ref<VZGameProfilePageInfo> game) { m_game = std::move(game); }
    [[nodiscard]] VZGameProfilePageInfo* getPageContextGame() const;
    [[nodiscard]] std::string getClientApplicationName() const;
    [[nodiscard]] std::string getClientApplicationId() const;
    [[nodiscard]] bool isFavorite() const { return m_isFavorite; }

    platform::Ref<platform::Button> favoriteButton;
    platform::Ref<platform::Label> descriptionLabel;
    platform::Ref<VZMultilineTextField> reviewTextField;
    platform::Ref<platform::View> reviewArea;

private:
    void updateState(bool sendReview, bool makeFavorite, void (VZFavoriteThisGameController::*success)());
    void setStar(const char* large, const char* phone);

    platform::Ref<VZGameProfilePageInfo> m_game;
    bool m_isFavorite = false;
};
