/*
 * Forwards the two Game Center service calls to the static functions of the bridge,
 * VadoZidorGameCenter.
 */
#include "kit/gamecenter/VZGameCenterServices.h"

#include "kit/gamecenter/VadoZidorGameCenter.h"

namespace vz
{

void GameCenterServices::initializeGameCenter()
{
    VadoZidorGameCenter::initializeGameCenter();
}

void GameCenterServices::releaseGameCenter()
{
    VadoZidorGameCenter::releaseGameCenter();
}

} // namespace vz
