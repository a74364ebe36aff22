/*
 * Builds the settings from the host's facts, one environment's section of a property list, and
 * overrides laid on top. Initialize() fills a new object completely before publishing it through
 * an atomic pointer, so Instance() hands out only finished settings. The overrides live outside
 * that object under their own mutex, so they can be set before the first Initialize() and still
 * apply to later ones, until Shutdown() clears them.
 */
#include "kit/kernel/VZSettings.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<VZSettings*> gInstance{nullptr};

std::mutex gOverridesMutex;
platform::Dictionary& overrides()
{
    static platform::Dictionary d;
    return d;
}

// A setting's text: strings as they are, numbers and booleans in their text form.
std::optional<std::string> textOf(const platform::Value& v)
{
    switch (v.kind())
    {
    case platform::Value::Kind::String:
        return v.string();
    case platform::Value::Kind::Boolean:
        return std::string(v.boolValue() ? "true" : "false");
    case platform::Value::Kind::Integer:
    case platform::Value::Kind::Real:
        return v.stringValue();
    default:
        return std::nullopt;
    }
}

} // namespace

// environment goes in and out: a name given by the caller wins, an empty one is filled from the
// file's "environment" key, and the name stays set even when its section then proves to be
// missing.
std::optional<platform::Dictionary> VZSettings::readSettingsFile(const std::string& path,
                                                                 std::string& environment, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<platform::Dictionary>
    {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto data = platform::Data::contentsOfFile(path);
    if (!data)
        return fail("cannot read " + path);
    if (data->length() > 1024 * 1024)
        return fail(path + " is larger than 1 MiB");
    auto root = platform::propertyListFromData(*data);
    if (!root || !root->isDictionary())
        return fail(path + " is not a property list dictionary");
    if (environment.empty())
        environment = textOf((*root)["environment"]).value_or("");
    if (environment.empty())
        return fail(path + " names no environment");
    const platform::Value& section = (*root)["environments"][environment];
    if (!section.isDictionary())
        return fail(path + " has no environment \"" + environment + "\"");
    platform::Dictionary settings;
    for (const auto& [key, value] : section.dictionary())
    {
        // A value without a text form is logged and left out; the other settings are still read.
        if (auto text = textOf(value))
            settings.set(key, *text);
        else
            platform::logf("VZSettings: setting \"%s\" is not a text, number or boolean; ignored",
                           key.c_str());
    }
    return settings;
}

void VZSettings::Initialize()
{
    auto* settings = new VZSettings();
    settings->m_facts = vz::hostFacts();
    settings->m_environment = settings->m_facts.settingsEnvironment;
    std::string path = settings->m_facts.bundlePath + "/" + kSettingsFileName + ".plist";
    std::string error;
    if (auto read = readSettingsFile(path, settings->m_environment, &error))
        settings->m_settings = std::move(*read);
    else
        platform::logf("VZSettings: %s; no settings", error.c_str());
    {
        std::lock_guard lock(gOverridesMutex);
        // Runs whether or not the file could be read, so overrides also work without one.
        for (const auto& [key, value] : overrides())
            settings->m_settings.set(key, value.stringValue());
    }
    // Deletes the previous object, so a pointer from Instance() must not be kept across
    // Initialize() or Shutdown().
    delete gInstance.exchange(settings);
}

VZSettings* VZSettings::Instance()
{
    return gInstance.load();
}

void VZSettings::Shutdown()
{
    delete gInstance.exchange(nullptr);
    setOverrides({});
}

void VZSettings::setOverrides(platform::Dictionary replacements)
{
    std::lock_guard lock(gOverridesMutex);
    overrides() = std::move(replacements);
}

std::optional<std::string> VZSettings::getSetting(const std::string& key) const
{
    if (const platform::Value* v = m_settings.find(key))
        return v->stringValue();
    // Reached only when the key itself is not stored; an overridden "server-url" changes this
    // default too.
    if (key == "facebook-callback-url")
        return getSetting("server-url");
    return std::nullopt;
}
