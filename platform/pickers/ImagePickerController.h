#pragma once
// The image picker. This machine has no camera and no photo library of its own: a picture is
// "picked" by the test driver (or a person's script) naming an image file, and the picker hands it
// to its delegate as the platform's does, with the original image and - when editing is allowed -
// the edited one (the same picture: there is no cropping screen).

#include "platform/graphics/PlatformImage.h"
#include "platform/ui/ViewController.h"

#include <string>

namespace platform
{

enum class ImagePickerSourceType
{
    PhotoLibrary = 0,
    Camera = 1,
    SavedPhotosAlbum = 2,
};

// Keys of the picked-media information, as the platform names them.
inline constexpr const char* kImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
inline constexpr const char* kImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr const char* kImagePickerControllerEditedImage = "UIImagePickerControllerEditedImage";

// What the picker reports for one picked picture.
struct ImagePickerMediaInfo
{
    std::string mediaType = "public.image";
    Ref<PlatformImage> originalImage;
    Ref<PlatformImage> editedImage; // empty unless editing is allowed
    // The image under one of the keys above (the media type is no image: empty).
    [[nodiscard]] Ref<PlatformImage> imageForKey(std::string_view key) const;
};

class ImagePickerController;

class ImagePickerControllerDelegate
{
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // By default hands the picture on to the older call: the edited image when there is one, else
    // the original (a delegate that only knows the older call still gets the picture).
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                               const ImagePickerMediaInfo& info)
    {
        didFinishPickingImage(picker, info.editedImage ? info.editedImage : info.originalImage, info);
    }
    virtual void didFinishPickingImage(ImagePickerController& picker, const Ref<PlatformImage>& image,
                                       const ImagePickerMediaInfo& editingInfo)
    {
    }
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public ViewController
{
public:
    // The photo library and the saved album are available; the camera only when a setting says so
    // (there is none on this machine).
    [[nodiscard]] static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static void setCameraAvailable(bool available);

    // Not retained.
    void setDelegate(ImagePickerControllerDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] ImagePickerControllerDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] ImagePickerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(ImagePickerSourceType type) { m_sourceType = type; }
    // One setting under both of the platform's names.
    [[nodiscard]] bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    [[nodiscard]] bool allowsImageEditing() const { return m_allowsEditing; }
    void setAllowsImageEditing(bool allows) { m_allowsEditing = allows; }

    // --- the driver ---
    // Picks the picture in the file: the delegate gets it. False (and the delegate hears nothing)
    // when the file is no image, or the source type is not available.
    bool pickImageAtPath(const std::string& path);
    // The person gave up: the delegate's cancel call.
    void cancel();

private:
    ImagePickerControllerDelegate* m_delegate = nullptr;
    ImagePickerSourceType m_sourceType = ImagePickerSourceType::PhotoLibrary;
    bool m_allowsEditing = false;
};

} // namespace platform
