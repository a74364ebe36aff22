/*
 * Keeps loaded typefaces by file path and maps requested names to those paths, so two names that
 * lead to one file share one face. Lookups by name go through loadFont, which finds the bundle
 * resource and passes its path to loadFontURL; lookups by path go there directly. The maps have no
 * lock, so calls must not overlap.
 */
#include "engine/textdraw/TFFontManager.h"

#include "platform/foundation/Bundle.h"

#include <mutex>

using platform::Ref;

TFFontManager* TFFontManager::sharedManager()
{
    static std::once_flag once;
    static TFFontManager* manager = nullptr;
    // The detached reference is not released here, so the raw pointer handed out stays valid.
    std::call_once(once, [] { manager = Ref<TFFontManager>(platform::make<TFFontManager>()).detach(); });
    return manager;
}

bool TFFontManager::loadFont(const std::string& name)
{
    if (!platform::isConfinedRelativePath(name))
        return false;
    const auto bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return false;
    auto path = bundle->pathForResource(name, "ttf");
    if (!path)
        path = bundle->pathForResource(name, "");
    if (!path || !loadFontURL(*path))
        return false;
    urls_[name] = *path;
    return true;
}

bool TFFontManager::loadFontURL(const std::string& path)
{
    auto face = platform::Typeface::createWithFile(path);
    if (!face)
        return false;
    // A reload replaces the face but keeps its place in order_. Each path is listed once and has
    // an entry in fonts_, which fonts_.at in copyAllFonts relies on.
    if (fonts_.find(path) == fonts_.end())
        order_.push_back(path);
    fonts_[path] = std::move(face);
    return true;
}

platform::Typeface* TFFontManager::fontWithName(const std::string& name)
{
    auto it = urls_.find(name);
    if (it == urls_.end())
    {
        if (!loadFont(name))
            return nullptr;
        // A successful loadFont has recorded the name, so this second lookup finds it.
        it = urls_.find(name);
    }
    const auto font = fonts_.find(it->second);
    return font == fonts_.end() ? nullptr : font->second.get();
}

Ref<TFFont> TFFontManager::tfFontWithName(const std::string& name, float pointSize)
{
    platform::Typeface* face = fontWithName(name);
    return face ? TFFont::fontWithCGFont(Ref<platform::Typeface>(face), pointSize) : nullptr;
}

Ref<TFFont> TFFontManager::tfFontWithURL(const std::string& path, float pointSize)
{
    auto it = fonts_.find(path);
    if (it == fonts_.end())
    {
        if (!loadFontURL(path))
            return nullptr;
        it = fonts_.find(path);
    }
    return TFFont::fontWithCGFont(it->second, pointSize);
}

std::vector<Ref<platform::Typeface>> TFFontManager::copyAllFonts() const
{
    std::vector<Ref<platform::Typeface>> out;
    for (const auto& path : order_)
        out.push_back(fonts_.at(path));
    return out;
}
