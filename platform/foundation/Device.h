#pragma once
// The device and its main screen, answered from one profile that start-up (the host application's
// options) or a test sets: phone (320×480 points) or tablet (768×1024), content scale 1 or 2,
// system name and version, model names, and a random per-install identifier in place of a
// hardware one (40 lower-case hex digits, made once and kept in the data directory).

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

#include <mutex>
#include <string>

namespace platform
{

enum class UserInterfaceIdiom
{
    Phone = 0,
    Pad = 1,
};

// The platform's numbers.
enum class DeviceOrientation
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";

struct DeviceProfile
{
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    float scale = 1;
    std::string systemName = "iPhone OS";
    std::string systemVersion = "4.2.1";
    // Empty texts take the idiom's defaults: model and localized model "iPhone" or "iPad", the
    // name the same as the model, hardware model "iPhone2,1" ("iPhone3,1" at scale 2) or "iPad1,1".
    std::string model;
    std::string localizedModel;
    std::string name;
    std::string hardwareModel;
    // Empty: the per-install identifier kept in the data directory.
    std::string uniqueIdentifier;

    [[nodiscard]] static DeviceProfile phone(float scale = 1);
    [[nodiscard]] static DeviceProfile tablet(float scale = 1);
    // 320×480 or 768×1024 points, portrait.
    [[nodiscard]] Size screenSize() const;
};

class Device : public Object
{
public:
    [[nodiscard]] static Ref<Device> currentDevice();
    // Replaces the profile (start-up, tests); the orientation is kept.
    static void setProfile(const DeviceProfile& profile);
    [[nodiscard]] static DeviceProfile profile();

    [[nodiscard]] std::string name() const;
    [[nodiscard]] std::string model() const;
    [[nodiscard]] std::string localizedModel() const;
    [[nodiscard]] std::string systemName() const;
    [[nodiscard]] std::string systemVersion() const;
    // The kernel's hardware model text ("hw.machine").
    [[nodiscard]] std::string hardwareModel() const;
    [[nodiscard]] UserInterfaceIdiom userInterfaceIdiom() const;
    // The profile's identifier, or the per-install one (made and stored on first use under the
    // data directory, Library/DeviceIdentifier, mode 0600; a damaged file is replaced, with a log line).
    [[nodiscard]] std::string uniqueIdentifier() const;

    [[nodiscard]] DeviceOrientation orientation() const;
    // Fed by the host application (or a test); posts kDeviceOrientationDidChangeNotification
    // (sender: the device) when it changes while notifications are being generated.
    void setOrientation(DeviceOrientation orientation);
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    [[nodiscard]] bool isGeneratingDeviceOrientationNotifications() const;

private:
    mutable std::mutex m_mutex;
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
    int m_generating = 0;
};

// The platform's UI_USER_INTERFACE_IDIOM().
[[nodiscard]] UserInterfaceIdiom userInterfaceIdiom();

class Screen : public Object
{
public:
    [[nodiscard]] static Ref<Screen> mainScreen();
    // In points, portrait, at the origin.
    [[nodiscard]] Rect bounds() const;
    [[nodiscard]] float scale() const;
    // The bounds less the status bar while the application shows it (the bar's side is cut off).
    [[nodiscard]] Rect applicationFrame() const;
};

} // namespace platform
