#pragma once
// The kit's services with the Game Center bridge: the facade's start-up and login make the bridge
// (VadoZidorGameCenter::initializeGameCenter) and its shutdown releases it. The rest is the request
// path's.

#include "kit/core/VZRequestPathServices.h"

namespace vz
{

class GameCenterServices : public RequestPathServices
{
public:
    void initializeGameCenter() override;
    void releaseGameCenter() override;
};

} // namespace vz
