/*
 * Turns an image file named by the driver into the delegate call for a picked picture, or passes
 * on a cancel. A pick first tests the source type, then loads the file, then calls the delegate,
 * so a failed test or load leaves the delegate uncalled. Camera availability is one process-wide
 * flag shared by all pickers.
 */
#include "platform/pickers/ImagePickerController.h"

#include "platform/foundation/Log.h"

#include <atomic>

namespace platform
{

namespace
{
std::atomic<bool> g_cameraAvailable{false};
}

Ref<PlatformImage> ImagePickerMediaInfo::imageForKey(std::string_view key) const
{
    // Compares the text, not the pointers, so a key built elsewhere matches too.
    if (key == kImagePickerControllerOriginalImage)
        return originalImage;
    if (key == kImagePickerControllerEditedImage)
        return editedImage;
    return {};
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    switch (type)
    {
    case ImagePickerSourceType::PhotoLibrary:
    case ImagePickerSourceType::SavedPhotosAlbum:
        return true;
    case ImagePickerSourceType::Camera:
        return g_cameraAvailable.load();
    }
    return false;
}

void ImagePickerController::setCameraAvailable(bool available)
{
    g_cameraAvailable.store(available);
}

bool ImagePickerController::pickImageAtPath(const std::string& path)
{
    if (!isSourceTypeAvailable(m_sourceType))
    {
        log("ImagePickerController: the picker's source is not available; nothing is picked");
        return false;
    }
    Ref<PlatformImage> image = PlatformImage::imageWithContentsOfFile(path);
    if (!image)
    {
        logf("ImagePickerController: %s is no image; nothing is picked", path.c_str());
        return false;
    }
    ImagePickerMediaInfo info;
    info.originalImage = image;
    // Both fields refer to the same image object.
    if (m_allowsEditing)
        info.editedImage = image;
    // The delegate may drop the last outside reference to the picker; keep holds an owned one
    // until the return.
    Ref<ImagePickerController> keep = retainIfOwned(this);
    if (m_delegate)
        m_delegate->didFinishPickingMediaWithInfo(*this, info);
    return true;
}

void ImagePickerController::cancel()
{
    Ref<ImagePickerController> keep = retainIfOwned(this);
    if (m_delegate)
        m_delegate->imagePickerControllerDidCancel(*this);
}

} // namespace platform
