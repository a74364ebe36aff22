#include "kit/kernel/VZSettings.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"

#include <plist/plist.h>

#include <atomic>
#include <memory>

namespace
{

std::atomic<VZSettings*> gInstance{nullptr};

// A setting's text: strings as they are, numbers and booleans in their text form.
std::optional<std::string> textOf(plist_t node)
{
    switch (plist_get_node_type(node))
    {
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        std::string text = s ? s : "";
        free(s);
        return text;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return std::string(b ? "true" : "false");
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return std::to_string(static_cast<long long>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return platform::Value(d).stringValue();
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> stringItem(plist_t dict, const char* key)
{
    plist_t item = plist_dict_get_item(dict, key);
    return item ? textOf(item) : std::nullopt;
}

} // namespace

std::optional<platform::Dictionary> VZSettings::readSettingsFile(const std::string& path, std::string& environment,
                                                                 std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<platform::Dictionary> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto data = platform::Data::contentsOfFile(path);
    if (!data)
        return fail("cannot read " + path);
    if (data->length() > 1024 * 1024)
        return fail(path + " is larger than 1 MiB");
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data->bytes()), static_cast<uint32_t>(data->length()), &root);
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return fail(path + " is not a property list dictionary");
    if (environment.empty())
        environment = stringItem(root, "environment").value_or("");
    if (environment.empty())
        return fail(path + " names no environment");
    plist_t environments = plist_dict_get_item(root, "environments");
    plist_t section = environments && plist_get_node_type(environments) == PLIST_DICT
                          ? plist_dict_get_item(environments, environment.c_str())
                          : nullptr;
    if (!section || plist_get_node_type(section) != PLIST_DICT)
        return fail(path + " has no environment \"" + environment + "\"");
    platform::Dictionary settings;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(section, &it);
    for (;;)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(section, it, &key, &value);
        if (!key)
            break;
        if (auto text = textOf(value))
            settings.set(key, *text);
        else
            platform::logf("VZSettings: setting \"%s\" is not a text, number or boolean; ignored", key);
        free(key);
    }
    free(it);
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
    for (const auto& [key, value] : settings->m_facts.settingsOverrides)
        settings->m_settings.set(key, value.stringValue());
    delete gInstance.exchange(settings);
}

VZSettings* VZSettings::Instance()
{
    return gInstance.load();
}

void VZSettings::Shutdown()
{
    delete gInstance.exchange(nullptr);
}

std::optional<std::string> VZSettings::getSetting(const std::string& key) const
{
    if (const platform::Value* v = m_settings.find(key))
        return v->stringValue();
    if (key == "facebook-callback-url")
        return getSetting("server-url");
    return std::nullopt;
}
