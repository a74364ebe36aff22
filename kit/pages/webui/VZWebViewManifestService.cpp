/*
 * Holds the one shared service and passes static calls on to its cache loader. A call takes a
 * reference to the service under the mutex, releases the mutex and then works on the loader, so
 * loader work started this way does not hold up other callers. The application name is kept apart
 * from the service and read when a loader is started, so it has to be set before initializeService
 * or startOver. The crash reporter at the end asks the user, optionally posts the mismatched
 * paths, and resets the cache through the same static calls.
 */
#include "kit/pages/webui/VZWebViewManifestService.h"

#include "kit/core/VZXPRequest.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <mutex>

using platform::Ref;

namespace vz::webui
{
// A scale of exactly 1 or no screen gives "mdpi"; a scale of 2, for example, gives "udpi".
std::string dpiName()
{
    auto screen = platform::Screen::mainScreen();
    return !screen || screen->scale() == 1.0f ? "mdpi" : "udpi";
}
} // namespace vz::webui

namespace
{
// Function-local statics are built on first use, so these three work even when called during
// another file's static initialization.
std::mutex& serviceMutex()
{
    static std::mutex m;
    return m;
}
Ref<VZWebViewManifestService>& instance()
{
    static Ref<VZWebViewManifestService> s;
    return s;
}
std::string& manifestApplication()
{
    static std::string name;
    return name;
}
} // namespace

// The seed comes from the kit bundle path when there is one, otherwise from the resource bundle;
// with neither, seedPath stays empty.
VZWebViewCacheLoader::Places VZWebViewManifestService::defaultPlaces()
{
    VZWebViewCacheLoader::Places places;
    const vz::HostFacts facts = vz::hostFacts();
    places.rootPath = facts.documentsDirectory + "/webui";
    if (!facts.kitBundlePath.empty())
        places.seedPath = facts.kitBundlePath + "/webui.bundle";
    else if (auto bundle = VadoZidor::getResourceBundle())
        places.seedPath = bundle->resourcePath() + "/webui.bundle";
    if (VZSettings* settings = VZSettings::Instance())
        places.serverURL = settings->getSetting("server-url").value_or("");
    places.dpiName = vz::webui::dpiName();
    return places;
}

// Does nothing while a service exists. The mutex is held throughout, so two callers cannot both
// start one, and the instance is published only after _start has run. If init fails the slot stays
// empty and a later call tries again.
void VZWebViewManifestService::initializeService()
{
    std::lock_guard lock(serviceMutex());
    if (instance())
        return;
    auto service = platform::make<VZWebViewManifestService>();
    if (!service->init())
        return;
    service->_start();
    instance() = service;
}

void VZWebViewManifestService::shutdownService()
{
    Ref<VZWebViewManifestService> going;
    {
        std::lock_guard lock(serviceMutex());
        going = std::move(instance());
        instance() = {};
    }
    // The loader's thread is ended outside the lock: its last tasks may ask the service.
    going = {};
}

VZWebViewManifestService::~VZWebViewManifestService()
{
    // Another holder's reference can keep the loader alive, so its thread is ended explicitly
    // here. As stop() belongs to the main thread, the last reference to the service should be
    // dropped there.
    if (m_loader)
        m_loader->stop();
}

void VZWebViewManifestService::_start()
{
    std::string name;
    {
        // initializeService calls in with the service mutex already held; it is not recursive, so
        // locking it here would deadlock.
        name = manifestApplication();
    }
    m_loader = VZWebViewCacheLoader::loaderForApplication(name, defaultPlaces());
    m_rootPath = m_loader ? m_loader->rootPath() : std::string();
}

Ref<VZWebViewManifestService> VZWebViewManifestService::sharedInstance()
{
    std::lock_guard lock(serviceMutex());
    return instance();
}

// Returns a counted reference, so the loader outlives the caller's use of it even if the service
// is shut down meanwhile.
Ref<VZWebViewCacheLoader> VZWebViewManifestService::loader()
{
    auto s = sharedInstance();
    return s ? s->m_loader : Ref<VZWebViewCacheLoader>();
}

// A loader already running keeps the name it was started with.
void VZWebViewManifestService::setManifestApplication(const std::string& name)
{
    std::lock_guard lock(serviceMutex());
    manifestApplication() = name;
}

std::string VZWebViewManifestService::rootPath()
{
    auto s = sharedInstance();
    return s ? s->m_rootPath : std::string();
}

void VZWebViewManifestService::updateToManifest()
{
    if (auto l = loader())
        l->getServerManifest();
}

void VZWebViewManifestService::startOver()
{
    auto s = sharedInstance();
    if (!s)
        return;
    // Waits for the old thread to end, so that two loaders never work on the same cache folder at
    // once.
    if (s->m_loader)
        s->m_loader->stop();
    s->_start();
    // Must follow _start: the loader is looked up again here, and the fetch has to go to the new
    // one.
    updateToManifest();
}

void VZWebViewManifestService::resetCache()
{
    // The loader stops loading for good after this; startOver is what brings in a fresh one.
    if (auto l = loader())
        l->resetToSeed();
}

bool VZWebViewManifestService::trackPath(const std::string& path, VZWebViewManifestDelegate* observer)
{
    auto l = loader();
    if (!l)
    {
        // Without the service nothing will ever load: the path is as ready as it will be.
        if (observer)
            vz::webui::postReady(observer->manifestAnchor(), path);
        return false;
    }
    return l->trackPath(path, observer);
}

// Without a loader a path counts as valid but, in isPathLoaded, not as loaded: files on disk may
// be used, yet no download is claimed.
bool VZWebViewManifestService::isPathValid(const std::string& path)
{
    auto l = loader();
    return !l || l->isPathValid(path);
}

bool VZWebViewManifestService::isPathLoaded(const std::string& path)
{
    auto l = loader();
    return l && l->isPathLoaded(path);
}

void VZWebViewManifestService::prioritizePath(const std::string& path)
{
    if (auto l = loader())
        l->prioritizePath(path);
}

void VZWebViewManifestService::enableLoad()
{
    if (auto l = loader())
        l->enable();
}

void VZWebViewManifestService::disableLoad()
{
    if (auto l = loader())
        l->disable();
}

std::vector<std::string> VZWebViewManifestService::sha1Errors()
{
    auto l = loader();
    return l ? l->sha1Errors() : std::vector<std::string>{};
}

// ---- crash report

Ref<VZWebUICrashReporter> VZWebUICrashReporter::reporterWithDelegate(VZWebUICrashReporterDelegate* d)
{
    auto r = platform::make<VZWebUICrashReporter>();
    if (!r->initWithDelegate(d))
        return {};
    return r;
}

// Shows the alert at once. The delegate is kept as a plain pointer, so it must stay alive until it
// has been told or the reporter is gone.
bool VZWebUICrashReporter::initWithDelegate(VZWebUICrashReporterDelegate* delegate)
{
    m_delegate = delegate;
    m_alert = platform::AlertView::alertWithTitle(
        "Dedir initialization failed", "Unable to display the screen. Send crash information to Dedir?", this,
        "No", {"Yes"});
    m_alert->show();
    return true;
}

VZWebUICrashReporter::~VZWebUICrashReporter()
{
    // The alert may outlive the reporter, and its callbacks would then reach a destroyed object.
    if (m_alert)
        m_alert->setDelegate(nullptr);
}

void VZWebUICrashReporter::clickedButtonAtIndex(platform::AlertBase&, int index)
{
    // "No" is the cancel button at index 0, "Yes" follows at 1.
    answer(index == 1);
}

void VZWebUICrashReporter::alertCancelled(platform::AlertBase&)
{
    answer(false);
}

void VZWebUICrashReporter::answer(bool send)
{
    // Only the first answer counts, so a click followed by a cancel notice cannot report and reset
    // twice.
    if (m_answered)
        return;
    m_answered = true;
    if (send)
    {
        platform::Array bad;
        // Collected before the reset below, which copies the seed again and could change which
        // files mismatch.
        for (auto& path : VZWebViewManifestService::sha1Errors())
            bad.emplace_back(path);
        // The answer is not awaited or read.
        if (auto request = VZXPRequest::postRequestWithPath(
                "/webui/crash_report", platform::Dictionary{{"bad_sha1", platform::Value(bad)}}))
            request->execute();
    }
    // Runs for either answer: "No" declines the report, not the repair.
    VZWebViewManifestService::resetCache();
    // The delegate may release this reporter.
    Ref<VZWebUICrashReporter> keep(this);
    if (m_delegate)
        m_delegate->crashReporterFinished();
}
