// An OAuth reply body ("a=1&b=2"), read into parameters and written back.
#include "fuzz/FuzzInput.h"
#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The view copies nothing and carries its own length, so the input needs no closing NUL.
    const auto parameters = OAuthURLRequestParameter::parametersFromString(bdfuzz::text(data, size));
    (void)OAuthURLRequestParameter::parameterStringForParameters(parameters);
    // The same text again through the dictionary pair of calls; neither result is compared with
    // the input.
    const auto dictionary = OAuthURLRequestParameter::parameterDictionaryFromString(bdfuzz::text(data, size));
    (void)OAuthURLRequestParameter::parameterStringForDictionary(dictionary);
    return 0;
}
