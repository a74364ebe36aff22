#include "platform/foundation/Device.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

#include <cerrno>
#include <cstring>

namespace platform
{
namespace
{

std::mutex& profileMutex()
{
    static std::mutex m;
    return m;
}

DeviceProfile& profileSlot()
{
    static DeviceProfile p;
    return p;
}

bool isIdentifier(std::string_view s)
{
    if (s.size() != 40)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The per-install identifier under the data directory in use.
std::string installIdentifier()
{
    static std::mutex m;
    std::lock_guard lock(m);
    const std::string path =
        stringByAppendingPathComponent(FileLocations::libraryDirectory(), "DeviceIdentifier");
    if (auto data = Data::contentsOfFile(path))
    {
        const std::string text = trim(data->toString());
        if (isIdentifier(text))
            return text;
        logf("Device: %s does not hold an identifier; a new one replaces it", path.c_str());
    }
    const auto bytes = randomBytes(20);
    const std::string id = hexString(bytes.data(), bytes.size());
    if (!writeFileAtomically(path, Data::fromString(id), 0600))
        logf("Device: cannot store the device identifier in %s (%s); it lasts for this run only",
             path.c_str(), std::strerror(errno));
    return id;
}

DeviceProfile resolved()
{
    DeviceProfile p;
    {
        std::lock_guard lock(profileMutex());
        p = profileSlot();
    }
    const bool pad = p.idiom == UserInterfaceIdiom::Pad;
    if (p.model.empty())
        p.model = pad ? "iPad" : "iPhone";
    if (p.localizedModel.empty())
        p.localizedModel = p.model;
    if (p.name.empty())
        p.name = p.model;
    if (p.hardwareModel.empty())
        p.hardwareModel = pad ? "iPad1,1" : (p.scale >= 2 ? "iPhone3,1" : "iPhone2,1");
    return p;
}

} // namespace

DeviceProfile DeviceProfile::phone(float scale)
{
    DeviceProfile p;
    p.idiom = UserInterfaceIdiom::Phone;
    p.scale = scale;
    return p;
}

DeviceProfile DeviceProfile::tablet(float scale)
{
    DeviceProfile p;
    p.idiom = UserInterfaceIdiom::Pad;
    p.scale = scale;
    return p;
}

Size DeviceProfile::screenSize() const
{
    return idiom == UserInterfaceIdiom::Pad ? Size{768, 1024} : Size{320, 480};
}

Ref<Device> Device::currentDevice()
{
    static Ref<Device> device = make<Device>();
    return device;
}

void Device::setProfile(const DeviceProfile& profile)
{
    std::lock_guard lock(profileMutex());
    profileSlot() = profile;
}

DeviceProfile Device::profile()
{
    std::lock_guard lock(profileMutex());
    return profileSlot();
}

std::string Device::name() const
{
    return resolved().name;
}
std::string Device::model() const
{
    return resolved().model;
}
std::string Device::localizedModel() const
{
    return resolved().localizedModel;
}
std::string Device::systemName() const
{
    return resolved().systemName;
}
std::string Device::systemVersion() const
{
    return resolved().systemVersion;
}
std::string Device::hardwareModel() const
{
    return resolved().hardwareModel;
}
UserInterfaceIdiom Device::userInterfaceIdiom() const
{
    return resolved().idiom;
}

std::string Device::uniqueIdentifier() const
{
    const DeviceProfile p = profile();
    if (!p.uniqueIdentifier.empty())
        return p.uniqueIdentifier;
    return installIdentifier();
}

DeviceOrientation Device::orientation() const
{
    std::lock_guard lock(m_mutex);
    return m_orientation;
}

void Device::setOrientation(DeviceOrientation orientation)
{
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_orientation == orientation)
            return;
        m_orientation = orientation;
        post = m_generating > 0;
    }
    if (post)
        NotificationCenter::defaultCenter().postNotificationName(kDeviceOrientationDidChangeNotification,
                                                                 this);
}

void Device::beginGeneratingDeviceOrientationNotifications()
{
    std::lock_guard lock(m_mutex);
    ++m_generating;
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    std::lock_guard lock(m_mutex);
    if (m_generating > 0)
        --m_generating;
}

bool Device::isGeneratingDeviceOrientationNotifications() const
{
    std::lock_guard lock(m_mutex);
    return m_generating > 0;
}

UserInterfaceIdiom userInterfaceIdiom()
{
    return Device::profile().idiom;
}

Ref<Screen> Screen::mainScreen()
{
    static Ref<Screen> screen = make<Screen>();
    return screen;
}

Rect Screen::bounds() const
{
    const Size s = Device::profile().screenSize();
    return Rect{0, 0, s.width, s.height};
}

float Screen::scale() const
{
    return Device::profile().scale;
}

Rect Screen::applicationFrame() const
{
    Rect frame = bounds();
    const Rect bar = Application::sharedApplication().statusBarFrame();
    if (rectIsEmpty(bar))
        return frame;
    if (bar.size.width >= frame.size.width)
    {
        // A bar across the screen: at the top (portrait) or the bottom (upside down).
        if (bar.origin.y <= frame.origin.y)
            frame.origin.y += bar.size.height;
        frame.size.height -= bar.size.height;
    }
    else
    {
        // A bar down one side (landscape).
        if (bar.origin.x <= frame.origin.x)
            frame.origin.x += bar.size.width;
        frame.size.width -= bar.size.width;
    }
    return frame;
}

} // namespace platform
