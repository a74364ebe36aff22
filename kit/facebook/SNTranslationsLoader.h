#pragma once
// Translations of the application's native strings for a locale, fetched with the REST call
// "facebook.intl.getTranslations" on the shared session, and the lookups answered from them. The
// table of supported locales is fetched asynchronously when the loader is first used (never a
// blocking load on the main thread); a load asked for before it arrives waits for it.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class SNTranslationsLoaderDelegate
{
public:
    virtual ~SNTranslationsLoaderDelegate() = default;
    virtual void translationsDidLoad() {}
    virtual void translationsDidFailWithError(const platform::Error& /*error*/) {}
};

class SNTranslationsLoader
{
public:
    enum Status
    {
        kIdle = 0, // idle or failed
        kLoading = 1,
        kLoaded = 2,
    };
    enum class LocaleTableState
    {
        NotRequested,
        Loading,
        Loaded,
        Failed
    };

    // Creates the shared loader on first use (under a lock) and starts fetching the locale table
    // on the calling thread's run loop.
    static SNTranslationsLoader& sharedInstance();

    // Loads for the current locale (LC_ALL, LC_MESSAGES or LANG, without encoding).
    static void loadTranslations(SNTranslationsLoaderDelegate* delegate);
    // Raises "NoLocaleException" for an empty locale, or one the loaded table does not hold. Asked
    // before the table has arrived, the check and the call wait for it; a locale it lacks then
    // reaches the delegate as an error.
    static void loadTranslationsForLocale(const std::string& locale, SNTranslationsLoaderDelegate* delegate);
    [[nodiscard]] static bool supportsLocale(const std::string& locale);
    [[nodiscard]] static std::optional<std::string> getFbtLocaleFor(const std::string& locale);
    [[nodiscard]] static LocaleTableState localeTableState();
    [[nodiscard]] static Status status();

    // Raise "TranslationsNotLoadedException" unless loaded; the native string itself when the
    // table has no entry.
    [[nodiscard]] static std::string getTranslationFor(const std::string& nativeString,
                                                       const std::string& description);
    // Raises "NilArgumentException" when either is missing.
    [[nodiscard]] static std::string stringWithString(const std::optional<std::string>& nativeString,
                                                      const std::optional<std::string>& comment);
    [[nodiscard]] static std::string getKeyForNativeString(const std::string& nativeString,
                                                           const std::string& description);

    // Forgets both tables and any pending load (the kit's shutdown; tests).
    static void reset();

    [[nodiscard]] static std::string currentLocaleIdentifier();
};
