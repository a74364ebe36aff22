/*
 * Shows the high scores around a place as pins on a map, with the player's own pin in red and the
 * others in green. A load starts in doIndexAction, which asks the score service and gets its
 * answer in loadAnnotationsFromHighScores or onScoresFailed. A successful load rebuilds the pins,
 * zooms if asked to, and records the visible area. Later map movements are compared with that
 * recorded area to decide whether Refresh appears, and Refresh starts the next load.
 * setLeaderboard has to come before a load, since the request and the pins use what it stores.
 */
#include "kit/pages/compete/VZHighScoreMapPage.h"

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZScoreQueries.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cmath>

using platform::LocationCoordinate2D;
using platform::Ref;

namespace
{

// Without a known location this is a default coordinate, not an error, so callers cannot tell the
// two apart.
LocationCoordinate2D playerCoordinate()
{
    auto location = vz::compete::userLocation();
    return location ? location->coordinate() : LocationCoordinate2D{};
}

bool isLocalPlayer(const VZHighScore& score)
{
    return score.user() && score.user()->resourceId() == vz::compete::lastLoggedInUserId();
}

} // namespace

// ---------------------------------------------------------------- pins

VZHighScoreAnnotation::~VZHighScoreAnnotation()
{
    // The badge was added to an annotation view that the map may reuse for another pin; left
    // there, it would show this pin's rank on that one.
    if (rankBadge)
        rankBadge->removeFromSuperview();
}

bool VZHighScoreAnnotation::initWithHighScore(Ref<VZHighScore> score, Ref<VZLeaderboard_Sync> info)
{
    highScore = std::move(score);
    leaderboardInfo = std::move(info);
    // A pin without a score stands for the player as well. The null test comes first, so
    // isLocalPlayer is reached only with a score.
    m_red = !highScore || isLocalPlayer(*highScore);
    rankBadge = m_red ? VZBadgeView::redBadge() : VZBadgeView::greenBadge();
    // The player's pin starts at the current location even when its score has coordinates;
    // setScore can move it to the score's place later.
    if (m_red)
        m_coordinate = playerCoordinate();
    else
        m_coordinate = {highScore->latitude(), highScore->longitude()};
    rankBadge->setCenter({15, -15});
    if (!highScore)
    {
        rankBadge->setValueText("-");
        return true;
    }
    rank = highScore->rank();
    showRank(rank);
    return true;
}

void VZHighScoreAnnotation::showRank(int r)
{
    // The badge shows a single digit: rank 4 gives 4, while rank 12, or 0 for no rank, gives "-".
    if (r >= 1 && r <= 9)
        rankBadge->setValue(r);
    else
        rankBadge->setValueText("-");
}

void VZHighScoreAnnotation::setScore(Ref<VZHighScore> score, bool useScoreLocation)
{
    highScore = std::move(score);
    rank = highScore ? highScore->rank() : 0;
    showRank(rank);
    m_coordinate = playerCoordinate();
    // Latitude and longitude fall back separately: a value of 0 counts as not given and keeps the
    // player's current one.
    if (useScoreLocation && highScore)
    {
        if (highScore->latitude() != 0)
            m_coordinate.latitude = highScore->latitude();
        if (highScore->longitude() != 0)
            m_coordinate.longitude = highScore->longitude();
    }
}

void VZHighScoreAnnotation::updateRankBadge()
{
    rankBadge->setValue(rank);
}

// Negative when this pin's score is the better one, 0 on a tie, positive otherwise. With
// descending order 500 against 300 gives -1; with ascending order, also assumed when the
// leaderboard is unknown, 500 against 300 gives 1. A missing score counts as 0.
int VZHighScoreAnnotation::compareScores(const VZHighScoreAnnotation& other) const
{
    const std::int64_t mine = highScore ? highScore->score() : 0;
    const std::int64_t theirs = other.highScore ? other.highScore->score() : 0;
    if (mine == theirs)
        return 0;
    const bool descending = leaderboardInfo && leaderboardInfo->descendingSortOrder();
    const bool mineBetter = descending ? mine > theirs : mine < theirs;
    return mineBetter ? -1 : 1;
}

std::string VZHighScoreAnnotation::title() const
{
    if (!highScore)
        return vz::compete::lastLoggedInUserName();
    const std::string name = highScore->user() ? highScore->user()->name() : std::string();
    // The distance runs from the player's current location, not from the map's centre, and is
    // worked out on every call. A score 5000 metres away reads "[5.0 kms]".
    const double metres = VZHighScoreMapViewController::distanceInMetres(
        playerCoordinate(), {highScore->latitude(), highScore->longitude()});
    if (vz::compete::distancesInMiles())
        return name + " [" + vz::compete::fixed(metres * kMilesPerMetre, 1) + " miles]";
    return name + " [" + vz::compete::fixed(metres / 1000, 1) + " kms]";
}

std::string VZHighScoreAnnotation::subtitle() const
{
    if (!highScore || highScore->rank() <= 0)
        return "No Score";
    return "Rank in area " + std::to_string(highScore->rank()) + ". " + highScore->displayText();
}

// Sets up only what is the same for every pin. What depends on the pin belongs in
// setHighScoreAnnotation, because a reused view goes through that method alone and would otherwise
// keep the previous pin's content.
Ref<VZHighScoreAnnotationView>
VZHighScoreAnnotationView::viewWithAnnotation(const Ref<VZHighScoreAnnotation>& a)
{
    auto view = platform::make<VZHighScoreAnnotationView>();
    (void)view->initWithFrame({0, 0, 30, 30});
    view->setUserInteractionEnabled(true);
    view->setCanShowCallout(true);
    view->setMultipleTouchEnabled(false);
    view->setImage(VZImageLoader::loadImage("VZBlankIcon.png"));
    view->setHighScoreAnnotation(a);
    auto disclosure = platform::Button::buttonWithType(platform::ButtonType::DetailDisclosure);
    view->setRightCalloutAccessoryView(disclosure);
    return view;
}

void VZHighScoreAnnotationView::setHighScoreAnnotation(const Ref<VZHighScoreAnnotation>& a)
{
    setAnnotation(a);
    // The user stays null for a pin without a score, and the picture views are still created, so
    // the callout and the pin keep their layout.
    const VZUser* user = a && a->highScore ? a->highScore->user().get() : nullptr;
    profilePictureView = platform::make<VZImageView>();
    (void)profilePictureView->initWithFrame({0, 0, 30, 30});
    profilePictureView->setShouldScaleImageToFillRect(true);
    profilePictureView->useProfilePictureFromUser(user);
    setLeftCalloutAccessoryView(profilePictureView);
    // A reused view still has the last pin's picture as a subview; replacing only the member would
    // leave the old one in place under the new.
    if (mapImageView)
        mapImageView->removeFromSuperview();
    mapImageView = platform::make<VZImageView>();
    // The picture is centred on the pin's point, the middle of this view (the pin's own picture is
    // as big as it): the rank badge then sits over its top right corner.
    const platform::Rect own = bounds();
    (void)mapImageView->initWithFrame({own.size.width / 2 - 15, own.size.height / 2 - 15, 30, 30});
    mapImageView->setShouldScaleImageToFillRect(true);
    mapImageView->useProfilePictureFromUser(user);
    addSubview(mapImageView.get());
    // Added after the picture so that the badge is drawn on top of it.
    if (a && a->rankBadge)
        addSubview(a->rankBadge.get());
}

// ---------------------------------------------------------------- the page

VZHighScoreMapViewController::~VZHighScoreMapViewController()
{
    // mapView is null if the view was never loaded. Otherwise the delegate is cleared because the
    // map may be held elsewhere too and would call a destroyed page.
    if (mapView)
    {
        for (const auto& a : annotations)
            mapView->removeAnnotation(a);
        mapView->setDelegate(nullptr);
    }
}

// Strict comparisons put a point on the border outside. When the south-west longitude is the
// larger one, the box crosses the 180th meridian: from 170 to -170, both 175 and -175 are inside
// and 0 is outside.
bool VZHighScoreMapViewController::isInside(LocationCoordinate2D p, LocationCoordinate2D sw,
                                            LocationCoordinate2D ne)
{
    if (!(p.latitude > sw.latitude && p.latitude < ne.latitude))
        return false;
    if (sw.longitude > ne.longitude)
        return p.longitude < ne.longitude || p.longitude > sw.longitude;
    return p.longitude > sw.longitude && p.longitude < ne.longitude;
}

double VZHighScoreMapViewController::distanceInMetres(LocationCoordinate2D a, LocationCoordinate2D b)
{
    return platform::Location(a, 0).distanceFromLocation(platform::Location(b, 0));
}

void VZHighScoreMapViewController::setLeaderboard(const std::string& id)
{
    leaderboardInfo = VZLeaderboardService::getLeaderboardDetails(id);
    leaderboardId = id;
    // The player's pin is made ahead of any score, so it starts red, at the current location, with
    // "-" on its badge. It goes onto the map only when a load brings the player's own score.
    annotationForUser = platform::make<VZHighScoreAnnotation>();
    (void)annotationForUser->initWithHighScore(nullptr, leaderboardInfo);
}

void VZHighScoreMapViewController::getScores()
{
    // No location is given, so the first usable score that comes back becomes the centre.
    doIndexAction(nullptr, 100, "location");
}

void VZHighScoreMapViewController::findMe()
{
    // Makes the coming load move the map; without it the new pins would appear while the visible
    // region stayed where it was.
    zoomToLocation = true;
    doIndexAction(locationOfUser, 100, "location");
}

void VZHighScoreMapViewController::loadView()
{
    auto root = platform::make<platform::View>();
    (void)root->initWithFrame({0, 0, 320, 416});
    // The map fills the page whatever size its frame gives it; the buttons keep to its bottom.
    mapView = platform::MapView::mapViewWithFrame({0, 0, 320, 416});
    mapView->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    root->addSubview(mapView.get());
    refreshButton = VZDefaultButton::greenButton({110, 370, 100, 32});
    refreshButton->setAutoresizingMask(platform::AutoresizingFlexibleTopMargin |
                                       platform::AutoresizingFlexibleLeftMargin |
                                       platform::AutoresizingFlexibleRightMargin);
    refreshButton->setTitleForAllStates("Refresh");
    refreshButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { _clickedRefresh(); },
        platform::ControlEventTouchUpInside);
    root->addSubview(refreshButton.get());
    // Over the map's light colours a bare title does not read: Close wears the green button, as
    // Refresh does.
    closeButton = VZDefaultButton::greenButton({10, 370, 60, 32});
    closeButton->setAutoresizingMask(platform::AutoresizingFlexibleTopMargin |
                                     platform::AutoresizingFlexibleRightMargin);
    closeButton->setTitleForAllStates("Close");
    // The layout's Close takes the player back to the scores the map was opened from.
    closeButton->addTarget(
        this,
        [this](platform::Control&, platform::Event*)
        {
            // The controller is looked up at the tap, not when the button is made, because the
            // page may not be on a navigation stack when its view loads.
            if (platform::NavigationController* nav = navigationController())
                nav->popViewControllerAnimated(true);
        },
        platform::ControlEventTouchUpInside);
    root->addSubview(closeButton.get());
    setView(root);
}

void VZHighScoreMapViewController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    findMeButton = VZDefaultButton::greenButton({0, 0, 100, 10});
    findMeButton->setTitleForAllStates("Find Me");
    // Bold 14, the least size at which white on the green button reads (13 is too small for it).
    findMeButton->setFont(platform::Font::fontWithName("Helvetica-Bold", 14));
    findMeButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { findMe(); },
        platform::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithCustomView(findMeButton));
    setTitle("Near Me");
    mapView->setMapType(platform::MapType::Standard);
    mapView->setDelegate(this);
    refreshButton->setEnabled(false);
    refreshButton->setHidden(true);
    // Moves Refresh from the root view, where loadView put it, into the map.
    mapView->addSubview(refreshButton.get());
    // The location is read once here, and Find Me and Refresh both work with this copy; they do
    // not follow a player who moves while the page is open.
    locationOfUser = vz::compete::userLocation();
    receivedScores = false;
    zoomToLocation = true;
}

// Every load passes through here. Asking for the view first makes sure that loadView has created
// the button and the map before they are touched. An empty location is sent on as no position at
// all, not as 0, 0.
void VZHighScoreMapViewController::doIndexAction(const Ref<platform::Location>& location, int radius,
                                                 const std::string& mode)
{
    locationOfCenter = location;
    (void)view();
    refreshButton->setEnabled(false);
    refreshButton->setHidden(true);
    showLoadingScreen();
    std::optional<VZHighScoreQueries::Location> at;
    if (location)
        at = VZHighScoreQueries::Location{location->coordinate().latitude, location->coordinate().longitude};
    // Cleared until the answer is in, so that map movements during the load do not bring up
    // Refresh.
    receivedScores = false;
    VZHighScoreQueries::getHighScoresFromLocation(
        at, radius, 1, leaderboardId, mode,
        VZDelegate(this, &VZHighScoreMapViewController::loadAnnotationsFromHighScores),
        VZDelegate(this, &VZHighScoreMapViewController::onScoresFailed));
}

void VZHighScoreMapViewController::onScoresFailed()
{
    // The pins of the previous load stay on the map, as only a successful answer removes them.
    hideLoadingScreen();
    vz::compete::showAlert("Error", "The high scores near you could not be loaded. Please try again later.",
                           "OK");
}

void VZHighScoreMapViewController::loadAnnotationsFromHighScores(Ref<VZPaginatedSeries> scores)
{
    (void)view();
    // The pins must leave the map before the list is cleared, since the list is the only record of
    // which ones to remove.
    for (const auto& a : annotations)
        mapView->removeAnnotation(a);
    annotations.clear();
    annotations.reserve(10);
    double maxLat = 0, maxLng = 0;
    bool first = true;
    if (scores)
        for (const auto& o : scores->objects())
        {
            auto score = platform::ref_cast<VZHighScore>(o);
            if (!score)
                continue;
            const bool mine =
                score->user() && score->user()->resourceId() == vz::compete::lastLoggedInUserId();
            if (!mine && score->latitude() == 0 && score->longitude() == 0)
                continue; // another player's score without a location: no pin
            if (!locationOfCenter && first)
                locationOfCenter =
                    platform::Location::locationWithLatitude(score->latitude(), score->longitude());
            first = false;
            Ref<VZHighScoreAnnotation> pin;
            // The player's score reuses the one annotationForUser object instead of a new pin,
            // because zooming, Refresh and getAnnotationForHighScore all refer to that object. The
            // new pin is the fallback when setLeaderboard has not made one.
            if (mine && annotationForUser)
            {
                annotationForUser->setScore(score, true);
                pin = annotationForUser;
            }
            else
            {
                pin = platform::make<VZHighScoreAnnotation>();
                (void)pin->initWithHighScore(score, leaderboardInfo);
            }
            annotations.push_back(pin);
            if (zoomToLocation && locationOfCenter)
            {
                const auto c = locationOfCenter->coordinate();
                maxLat = std::max(maxLat, std::fabs(std::fabs(c.latitude) - std::fabs(score->latitude())));
                maxLng = std::max(maxLng, std::fabs(std::fabs(c.longitude) - std::fabs(score->longitude())));
            }
        }
    for (const auto& a : annotations)
        mapView->addAnnotation(a);
    if (zoomToLocation)
    {
        const LocationCoordinate2D centre =
            annotationForUser ? annotationForUser->coordinate() : playerCoordinate();
        // The span is twice the largest difference found, because it covers both sides of the
        // centre, plus a small margin: 0.3 degrees gives 0.601. A difference of 0, as with a
        // single score at the centre, gives 0.5 so the map does not zoom in to a point.
        platform::CoordinateRegion region{
            centre, {maxLat == 0 ? 0.5 : 2 * maxLat + 0.001, maxLng == 0 ? 0.5 : 2 * maxLng + 0.001}};
        mapView->setRegion(region, true);
        // Moving the region makes the map call back, which would look like the player moving it.
        // Counting down from 3 keeps Refresh hidden for the next three checks.
        dontShowit = 3;
        zoomToLocation = false;
    }
    setBoundaryCoordinates();
    hideLoadingScreen();
    refreshButton->setEnabled(false);
    refreshButton->setHidden(true);
    // Set last, so that callbacks arriving earlier are not compared with a boundary that is not
    // yet recorded.
    receivedScores = true;
}

// Records the visible area as the reference for later movements. The corners lie half a span from
// the centre: latitude 50 with a span of 2 gives 51 and 49. The smallest distance is in miles,
// from the centre to the nearer of the top and right edges, and also sets the radius of the next
// Refresh.
void VZHighScoreMapViewController::setBoundaryCoordinates()
{
    const platform::CoordinateRegion r = mapView->region();
    boundaryCoordNE = {r.center.latitude + r.span.latitudeDelta / 2,
                       r.center.longitude + r.span.longitudeDelta / 2};
    boundaryCoordSW = {r.center.latitude - r.span.latitudeDelta / 2,
                       r.center.longitude - r.span.longitudeDelta / 2};
    locationOfCenter = platform::Location::locationWithLatitude(r.center.latitude, r.center.longitude);
    smallestBoarderDistance =
        std::min(distanceInMetres(r.center, {boundaryCoordNE.latitude, r.center.longitude}),
                 distanceInMetres(r.center, {r.center.latitude, boundaryCoordNE.longitude})) *
        VZHighScoreAnnotation::kMilesPerMetre;
}

void VZHighScoreMapViewController::_clickedRefresh()
{
    // Comes first because the centre and the radius of the request below must match what the map
    // shows now, not what it showed at the last load.
    setBoundaryCoordinates();
    const platform::Size size = mapView->bounds().size;
    auto inView = [&](platform::Point p)
    { return p.x > 0 && p.y > 0 && p.x <= size.width && p.y <= size.height; };
    // The mode depends on the player's pin: "location" if the player's position is in view and the
    // pin is on it, to within a millionth of a degree; "score" if the pin is in view but
    // elsewhere; "no" if neither holds.
    std::string mode = "no";
    const LocationCoordinate2D pin =
        annotationForUser ? annotationForUser->coordinate() : LocationCoordinate2D{};
    const platform::Point pinPoint = mapView->convertCoordinateToPointToView(pin, mapView.get());
    if (locationOfUser)
    {
        const LocationCoordinate2D me = locationOfUser->coordinate();
        const platform::Point mePoint = mapView->convertCoordinateToPointToView(me, mapView.get());
        if (inView(mePoint) && std::fabs(pin.latitude - me.latitude) < 1e-6 &&
            std::fabs(pin.longitude - me.longitude) < 1e-6)
            mode = "location";
    }
    if (mode == "no" && inView(pinPoint))
        mode = "score";
    // A quarter is added to reach beyond the nearest edge, then rounded to whole miles with a
    // minimum of 1: 10 miles gives 12.5 and so 13, while 0.3 gives 0.375 and so 1.
    const int radius = std::max(1, static_cast<int>(std::lround(smallestBoarderDistance * 1.25)));
    doIndexAction(locationOfCenter, radius, mode);
}

void VZHighScoreMapViewController::determineIfResetShouldShow()
{
    const platform::CoordinateRegion r = mapView->region();
    const LocationCoordinate2D corner{r.center.latitude + r.span.latitudeDelta / 2,
                                      r.center.longitude + r.span.longitudeDelta / 2};
    const double half = distanceInMetres(r.center, corner) * VZHighScoreAnnotation::kMilesPerMetre;
    // Refresh is due as soon as the map's centre has left the recorded area. The finer tests below
    // apply only while the distance from centre to corner is under 1000 miles.
    bool show = !isInside(r.center, boundaryCoordSW, boundaryCoordNE);
    if (!show && half < 1000 && locationOfCenter)
    {
        const double fromCentre = distanceInMetres(locationOfCenter->coordinate(), r.center) *
                                  VZHighScoreAnnotation::kMilesPerMetre;
        const double toNE = distanceInMetres(locationOfCenter->coordinate(), boundaryCoordNE) *
                            VZHighScoreAnnotation::kMilesPerMetre;
        // Due after a move of over 0.9 of the recorded edge distance, or a zoom by more than half
        // either way. With a recorded corner distance of 14 miles, zooming out to 22 passes (over
        // 21), and so does zooming in to 9 (14 is over 13.5).
        show = fromCentre > 0.9 * smallestBoarderDistance || toNE > 1.5 * half || half > 1.5 * toNE;
    }
    if (show && dontShowit <= 0)
    {
        refreshButton->setEnabled(true);
        refreshButton->setHidden(false);
        return;
    }
    // Every check that does not show the button counts down, including those where nothing was
    // due, so the value may fall below 0. After a zoom sets 3, the fourth check is the first that
    // can show Refresh.
    --dontShowit;
    refreshButton->setEnabled(false);
    refreshButton->setHidden(true);
}

// Pins are matched by user id, not by score, so the pin found may carry another score of the same
// user. The player's own id gives annotationForUser even when that pin is not on the map.
Ref<VZHighScoreAnnotation>
VZHighScoreMapViewController::getAnnotationForHighScore(const VZHighScore& score) const
{
    if (!score.user())
        return {};
    if (score.user()->resourceId() == vz::compete::lastLoggedInUserId())
        return annotationForUser;
    for (const auto& a : annotations)
        if (a->highScore && a->highScore->user() &&
            a->highScore->user()->resourceId() == score.user()->resourceId())
            return a;
    return {};
}

Ref<platform::AnnotationView>
VZHighScoreMapViewController::viewForAnnotation(platform::MapView& map, const Ref<platform::MapAnnotation>& a)
{
    auto pin = platform::ref_cast<VZHighScoreAnnotation>(a);
    // Annotations of other classes get no view from this page.
    if (!pin)
        return {};
    if (auto reused = platform::ref_cast<VZHighScoreAnnotationView>(
            map.dequeueReusableAnnotationViewWithIdentifier(VZHighScoreAnnotationView::kReuseIdentifier)))
    {
        reused->setHighScoreAnnotation(pin);
        return reused;
    }
    return VZHighScoreAnnotationView::viewWithAnnotation(pin);
}

void VZHighScoreMapViewController::mapViewDidFinishLoadingMap(platform::MapView&)
{
    // Before the first successful load there is no recorded area to compare with.
    if (receivedScores)
        determineIfResetShouldShow();
}

void VZHighScoreMapViewController::regionDidChangeAnimated(platform::MapView&, bool)
{
    if (receivedScores)
        determineIfResetShouldShow();
}

void VZHighScoreMapViewController::calloutAccessoryControlTapped(platform::MapView&,
                                                                 platform::AnnotationView& view,
                                                                 platform::Control& control)
{
    if (!dynamic_cast<platform::Button*>(&control))
        return;
    auto pin = platform::ref_cast<VZHighScoreAnnotation>(view.annotation());
    // The player's own pin may have no score, and then there is no user to open a profile for.
    if (pin && pin->highScore)
        vz::pages::showProfileForUser(pin->highScore->user());
}

namespace vz::compete
{

void registerMapPage()
{
    // The loader's name "Mapping" does not follow the class name.
    vz::ClassRegistry::shared().define<VZHighScoreMapViewController>("VZMappingController");
}

} // namespace vz::compete
