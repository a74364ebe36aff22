#pragma once
// What a screen that starts a request and forgets it (an abuse report) may show while the request
// runs: the kit's pages answer with their navigation's loading indicator.

class VZLoadingScreenHost
{
public:
    virtual ~VZLoadingScreenHost() = default;
    virtual void showLoadingScreen() {}
    virtual void hideLoadingScreen() {}
};
