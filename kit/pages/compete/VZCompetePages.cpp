/*
 * Registers the compete area's pages by calling each page group's own register function in turn; a
 * new group of pages in this area needs its call added here to be registered along with them.
 */
#include "kit/pages/compete/VZCompetePages.h"

#include "kit/pages/compete/VZAchievementPages.h"
#include "kit/pages/compete/VZChallengePages.h"
#include "kit/pages/compete/VZHighScoreMapPage.h"
#include "kit/pages/compete/VZHighScorePages.h"
#include "kit/pages/compete/VZProfileController.h"
#include "kit/pages/compete/VZSendChallengePages.h"

namespace vz::pages
{

void registerCompetePages()
{
    vz::compete::registerProfilePage();
    vz::compete::registerHighScorePages();
    vz::compete::registerAchievementPages();
    vz::compete::registerChallengePages();
    vz::compete::registerSendChallengePages();
    vz::compete::registerMapPage();
}

} // namespace vz::pages
