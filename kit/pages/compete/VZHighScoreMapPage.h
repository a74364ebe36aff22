#pragma once
// The map of a leaderboard's scores around a place ("Mapping", titled "Near Me"): a pin per score
// with the scorer's picture and a rank badge, callouts naming the scorer with the distance from the
// player (WGS-84 geodesics) and the score with its rank in the area, "Find Me" to jump back to the
// player, and a refresh button offered once the map has moved away from the loaded area.
//
// A failed score request hides the loading screen and shows an alert; a score of another player
// that carries no location (latitude and longitude both 0) gets no pin. Main thread.

#include "kit/pages/compete/VZHighScorePages.h"
#include "kit/services/VZLeaderboardSync.h"
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZViewController.h"

#include "platform/map/MapView.h"

#include <string>
#include <vector>

class VZHighScoreAnnotation : public platform::MapAnnotation
{
public:
    static constexpr double kMilesPerMetre = 0.000621371;

    // No score: the player's own pin (red, "-", at the player's location).
    [[nodiscard]] bool initWithHighScore(platform::Ref<VZHighScore> score,
                                         platform::Ref<VZLeaderboard_Sync> leaderboardInfo);
    void setScore(platform::Ref<VZHighScore> score, bool useScoreLocation);
    void updateRankBadge();
    [[nodiscard]] int compareScores(const VZHighScoreAnnotation& other) const;

    [[nodiscard]] platform::LocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(platform::LocationCoordinate2D c) { m_coordinate = c; }
    [[nodiscard]] std::string title() const override;
    [[nodiscard]] std::string subtitle() const override;

    platform::Ref<VZHighScore> highScore;
    int rank = 0;
    platform::Ref<VZBadgeView> rankBadge;
    platform::Ref<VZLeaderboard_Sync> leaderboardInfo;
    [[nodiscard]] bool isRed() const { return m_red; }
    ~VZHighScoreAnnotation() override;

private:
    void showRank(int r);
    platform::LocationCoordinate2D m_coordinate{};
    bool m_red = false;
};

class VZHighScoreAnnotationView : public platform::AnnotationView
{
public:
    static constexpr const char* kReuseIdentifier = "HighScoreAnnotationView";
    [[nodiscard]] static platform::Ref<VZHighScoreAnnotationView>
    viewWithAnnotation(const platform::Ref<VZHighScoreAnnotation>& annotation);
    void setHighScoreAnnotation(const platform::Ref<VZHighScoreAnnotation>& annotation);

    platform::Ref<VZImageView> profilePictureView, mapImageView;
};

class VZHighScoreMapViewController : public VZViewController,
                                     public platform::MapViewDelegate,
                                     public VZCallbackable,
                                     public VZScoreMapOpening
{
public:
    platform::Ref<platform::MapView> mapView;
    platform::Ref<platform::Location> locationOfUser, locationOfCenter;
    platform::Ref<VZLeaderboard_Sync> leaderboardInfo;
    std::string leaderboardId;
    platform::Ref<VZHighScoreAnnotation> annotationForUser;
    bool receivedScores = false;
    bool zoomToLocation = false;
    double smallestBoarderDistance = 0;
    platform::Ref<VZDefaultButton> refreshButton, findMeButton, closeButton;
    platform::LocationCoordinate2D boundaryCoordNE{}, boundaryCoordSW{};
    int dontShowit = 0;
    std::vector<platform::Ref<VZHighScoreAnnotation>> annotations;

    ~VZHighScoreMapViewController() override;
    bool canReceiveCallbacksNow() override { return true; }

    void setLeaderboard(const std::string& leaderboardId) override;
    void getScores() override;
    void findMe();
    virtual void doIndexAction(const platform::Ref<platform::Location>& location, int radius,
                               const std::string& mode);
    void loadAnnotationsFromHighScores(platform::Ref<VZPaginatedSeries> scores);
    void onScoresFailed();
    void setBoundaryCoordinates();
    void _clickedRefresh();
    void determineIfResetShouldShow();
    [[nodiscard]] platform::Ref<VZHighScoreAnnotation>
    getAnnotationForHighScore(const VZHighScore& score) const;
    void rankVisibleAnnotations() {}

    // Strictly inside the area between the corners; an area whose south-west longitude lies east of
    // its north-east one crosses the 180th meridian.
    [[nodiscard]] static bool isInside(platform::LocationCoordinate2D point,
                                       platform::LocationCoordinate2D sw, platform::LocationCoordinate2D ne);
    // The metres between two coordinates on the WGS-84 ellipsoid.
    [[nodiscard]] static double distanceInMetres(platform::LocationCoordinate2D a,
                                                 platform::LocationCoordinate2D b);

    void loadView() override;
    void viewDidLoad() override;

    // The map's calls.
    platform::Ref<platform::AnnotationView>
    viewForAnnotation(platform::MapView& map, const platform::Ref<platform::MapAnnotation>& a) override;
    void mapViewDidFinishLoadingMap(platform::MapView& map) override;
    void regionDidChangeAnimated(platform::MapView& map, bool animated) override;
    void calloutAccessoryControlTapped(platform::MapView& map, platform::AnnotationView& view,
                                       platform::Control& control) override;
};

namespace vz::compete
{
void registerMapPage();
} // namespace vz::compete
