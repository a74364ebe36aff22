/*
 * Fetches a table of supported locales once, then asks the server for one locale's strings and
 * answers lookups from them. The progress sits in one process-wide LoaderState that the static
 * methods, the table fetch and the request receiver share. sharedInstance starts the table fetch;
 * a load asked for meanwhile is parked in pendingLocale and resumed by localeTableArrived, which
 * runs after success and failure alike. The translations call then ends in RequestReceiver, which
 * fills the lookup table and tells the delegate. Lookups throw until status is kLoaded.
 */
#include "kit/facebook/SNTranslationsLoader.h"

#include "kit/facebook/SNRequest.h"
#include "kit/facebook/SNSession.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"

#include <cstdlib>
#include <mutex>

using platform::Ref;

namespace
{

struct LoaderState;

// Fetches the locale table; delivered on the run loop it was started on.
class LocaleTableFetch : public platform::Object, public platform::URLConnectionDelegate
{
public:
    // Starting the body afresh here means that bytes from an earlier response on the same
    // connection are not mixed into the table. A response that is not HTTP leaves status 0, which
    // didFinishLoading counts as a failure.
    void didReceiveResponse(platform::URLConnection&, const Ref<platform::URLResponse>& response) override
    {
        auto http = platform::ref_cast<platform::HTTPURLResponse>(response);
        status = http ? http->statusCode() : 0;
        body = platform::Data();
    }
    // The table is small: a reply past the bound is not kept and the table counts as failed.
    void didReceiveData(platform::URLConnection& connection, const platform::Data& data) override
    {
        // Tested before appending, so body never grows past the bound: 4194304 bytes in total are
        // accepted, 4194305 are not.
        if (body.length() + data.length() > kMaxTableBytes)
        {
            // The failure is passed on directly rather than left to cancel, so that tableState
            // leaves Loading and a parked load gets its answer.
            connection.cancel();
            didFailWithError(connection, platform::Error("NSURLErrorDomain", -1103,
                                                         std::string("The locale table is too large.")));
            return;
        }
        body.append(data);
    }
    static constexpr std::size_t kMaxTableBytes = 4 * 1024 * 1024;
    void didFinishLoading(platform::URLConnection&) override;
    void didFailWithError(platform::URLConnection&, const platform::Error& error) override;
    int status = 0;
    platform::Data body;
};

// Holds no data of its own. The single instance is a member of LoaderState, so the pointer given
// to a request stays valid for the life of the process.
class RequestReceiver : public SNRequestDelegate
{
public:
    void requestDidLoad(SNRequest& request, const platform::Value& result) override;
    void requestDidFailWithError(SNRequest& request, const platform::Error& error) override;
};

// The lock is taken by sharedInstance and reset, around the tableState change that decides whether
// a fetch starts. Callbacks and lookups do not take it and rely on running on the loader's run
// loop thread. It is not recursive, so code holding it must not call sharedInstance or reset.
struct LoaderState
{
    std::mutex lock;
    bool created = false;
    SNTranslationsLoader::Status status = SNTranslationsLoader::kIdle;
    SNTranslationsLoaderDelegate* delegate = nullptr;
    // Keyed by getKeyForNativeString; it means something only while status is kLoaded.
    platform::Dictionary translations;
    // Locale identifier to a dictionary whose "fbtLocale" text is the name sent to the server.
    platform::Dictionary locales;
    SNTranslationsLoader::LocaleTableState tableState = SNTranslationsLoader::LocaleTableState::NotRequested;
    Ref<platform::URLConnection> tableConnection;
    // Room for one waiting load: a second one asked for before the table arrives replaces the
    // locale and the delegate of the first.
    std::optional<std::string> pendingLocale;
    RequestReceiver receiver;
    Ref<SNRequest> request;
};

LoaderState& state()
{
    static LoaderState* s = new LoaderState; // lives for the process: callbacks may come late
    return *s;
}

platform::Error noLocaleError()
{
    return platform::Error(
        "NoLocaleException", 0,
        std::string("Locale was empty string, nil, not recognized, or could not be detected."));
}

// The locale must already be known to be in s.locales. Strings from an earlier load stay in
// memory, but kLoading keeps them from being looked up.
void startTranslationsCall(const std::string& locale)
{
    LoaderState& s = state();
    s.status = SNTranslationsLoader::kLoading;
    // A superseded request loses its delegate, so its late answer cannot overwrite the result of
    // the new one.
    if (s.request)
        s.request->setDelegate(nullptr);
    s.request = SNRequest::requestWithSession(SNSession::session(), &s.receiver);
    s.request->call("facebook.intl.getTranslations",
                    {{"locale", s.locales[locale]["fbtLocale"].stringValue()}});
}

// Callers must set tableState to Loaded or Failed first, because the choice between calling the
// server and reporting an error rests on it.
void localeTableArrived()
{
    LoaderState& s = state();
    if (!s.pendingLocale)
        return;
    // Copied and cleared before anything is called, so a delegate that starts another load from
    // its error callback does not have the new request wiped.
    std::string locale = *s.pendingLocale;
    s.pendingLocale.reset();
    if (s.tableState == SNTranslationsLoader::LocaleTableState::Loaded && s.locales.contains(locale))
        return startTranslationsCall(locale);
    s.status = SNTranslationsLoader::kIdle;
    if (s.delegate)
        s.delegate->translationsDidFailWithError(noLocaleError());
}

void LocaleTableFetch::didFinishLoading(platform::URLConnection&)
{
    LoaderState& s = state();
    s.tableConnection = Ref<platform::URLConnection>();
    // Only a 200 reply that parses to a dictionary counts. An error page or a list of another
    // shape ends as Failed, and the state stays so until reset, since sharedInstance fetches only
    // from NotRequested.
    auto table = status == 200 ? platform::propertyListFromData(body) : std::nullopt;
    if (table && table->isDictionary())
    {
        s.locales = table->dictionary();
        s.tableState = SNTranslationsLoader::LocaleTableState::Loaded;
    }
    else
        s.tableState = SNTranslationsLoader::LocaleTableState::Failed;
    localeTableArrived();
}

void LocaleTableFetch::didFailWithError(platform::URLConnection&, const platform::Error&)
{
    LoaderState& s = state();
    s.tableConnection = Ref<platform::URLConnection>();
    s.tableState = SNTranslationsLoader::LocaleTableState::Failed;
    localeTableArrived();
}

// Flattens the reply's first element into one table. A string "Play" with an entry described
// "Button" and translated "Jouer" is stored as "Play Button" to "Jouer".
void RequestReceiver::requestDidLoad(SNRequest&, const platform::Value& result)
{
    LoaderState& s = state();
    s.request = Ref<SNRequest>();
    platform::Dictionary table;
    for (const platform::Value& item : result[std::size_t{0}]["strings"].array())
    {
        const std::string native = item["native_string"].stringValue();
        for (const platform::Value& entry : item["translations"].array())
            table.set(SNTranslationsLoader::getKeyForNativeString(native, entry["description"].stringValue()),
                      entry["translation"].stringValue());
    }
    // The finished table and the status are in place before the delegate hears of it, so it may
    // call getTranslationFor inside translationsDidLoad.
    s.translations = std::move(table);
    s.status = SNTranslationsLoader::kLoaded;
    if (s.delegate)
        s.delegate->translationsDidLoad();
}

void RequestReceiver::requestDidFailWithError(SNRequest&, const platform::Error& error)
{
    LoaderState& s = state();
    s.request = Ref<SNRequest>();
    s.status = SNTranslationsLoader::kIdle;
    if (s.delegate)
        s.delegate->translationsDidFailWithError(error);
}

} // namespace

SNTranslationsLoader& SNTranslationsLoader::sharedInstance()
{
    static SNTranslationsLoader instance;
    LoaderState& s = state();
    std::lock_guard guard(s.lock);
    if (s.tableState == LocaleTableState::NotRequested)
    {
        // Set under the lock before connecting, so two first callers start one fetch between them.
        s.tableState = LocaleTableState::Loading;
        auto url = platform::URL::URLWithString(SNSession::endpoints().webBase +
                                                "/translations/AppleToFbLocales.plist");
        auto request = platform::URLRequest::requestWithURL(url);
        auto fetch = platform::make<LocaleTableFetch>();
        s.tableConnection = platform::URLConnection::connectionWithRequest(request, fetch.get());
        // Without a connection no callback would come; Failed makes later loads throw at once
        // instead of waiting for ever.
        if (!s.tableConnection)
            s.tableState = LocaleTableState::Failed;
    }
    return instance;
}

void SNTranslationsLoader::loadTranslations(SNTranslationsLoaderDelegate* delegate)
{
    loadTranslationsForLocale(currentLocaleIdentifier(), delegate);
}

void SNTranslationsLoader::loadTranslationsForLocale(const std::string& locale,
                                                     SNTranslationsLoaderDelegate* delegate)
{
    // Must come first: it moves tableState on from NotRequested, so the test below sees a fetch
    // under way or its outcome. After a failed fetch locales is empty and every locale is refused.
    sharedInstance();
    LoaderState& s = state();
    if (locale.empty() || (s.tableState != LocaleTableState::Loading && !s.locales.contains(locale)))
        throw platform::Exception("NoLocaleException",
                                  "Locale was empty string, nil, not recognized, or could not be detected.");
    // Stored only once the locale has passed, so a refused call leaves the delegate of an earlier
    // load in place.
    s.delegate = delegate;
    if (s.tableState == LocaleTableState::Loading)
    {
        s.status = kLoading;
        s.pendingLocale = locale;
        return;
    }
    startTranslationsCall(locale);
}

// Also false while the table is still loading; localeTableState tells that apart from a locale
// that is not supported.
bool SNTranslationsLoader::supportsLocale(const std::string& locale)
{
    sharedInstance();
    return !locale.empty() && state().locales.contains(locale);
}

std::optional<std::string> SNTranslationsLoader::getFbtLocaleFor(const std::string& locale)
{
    sharedInstance();
    const platform::Value& v = state().locales[locale]["fbtLocale"];
    if (!v.isString())
        return std::nullopt;
    return v.string();
}

SNTranslationsLoader::LocaleTableState SNTranslationsLoader::localeTableState()
{
    return state().tableState;
}

SNTranslationsLoader::Status SNTranslationsLoader::status()
{
    return state().status;
}

std::string SNTranslationsLoader::getTranslationFor(const std::string& nativeString,
                                                    const std::string& description)
{
    LoaderState& s = state();
    if (s.status != kLoaded)
        throw platform::Exception("TranslationsNotLoadedException",
                                  "Translations have not been loaded yet. See      loadTranslations:, "
                                  "loadTranslationsForLocale:, and your      SNTranslationsLoaderDelegate "
                                  "implementation.");
    const platform::Value* v = s.translations.find(getKeyForNativeString(nativeString, description));
    return v && v->isString() ? v->string() : nativeString;
}

std::string SNTranslationsLoader::stringWithString(const std::optional<std::string>& nativeString,
                                                   const std::optional<std::string>& comment)
{
    if (!nativeString || !comment)
        throw platform::Exception("NilArgumentException", "Key or comment was null.");
    return getTranslationFor(*nativeString, *comment);
}

// Storing and looking up both build their keys here, so the form may change only for both
// together.
std::string SNTranslationsLoader::getKeyForNativeString(const std::string& nativeString,
                                                        const std::string& description)
{
    return nativeString + " " + description;
}

void SNTranslationsLoader::reset()
{
    LoaderState& s = state();
    std::lock_guard guard(s.lock);
    if (s.tableConnection)
        s.tableConnection->cancel();
    s.tableConnection = Ref<platform::URLConnection>();
    if (s.request)
    {
        // Detached before cancelling, so the cancel cannot reach the receiver and alter the state
        // being cleared.
        s.request->setDelegate(nullptr);
        s.request->cancel();
    }
    s.request = Ref<SNRequest>();
    s.tableState = LocaleTableState::NotRequested;
    s.status = kIdle;
    s.delegate = nullptr;
    s.translations.clear();
    s.locales.clear();
    s.pendingLocale.reset();
}

// The first variable that is set and not empty decides, even when it yields no locale.
// "fr_FR.UTF-8" gives "fr_FR" and "de_DE@euro" gives "de_DE".
std::string SNTranslationsLoader::currentLocaleIdentifier()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string id(value);
        id = id.substr(0, id.find_first_of(".@"));
        // These name no language; the empty result makes loadTranslations raise NoLocaleException.
        if (id == "C" || id == "POSIX")
            return "";
        return id;
    }
    return "";
}
