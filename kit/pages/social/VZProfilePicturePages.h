#pragma once
// The page on which the player chooses where their profile picture comes from: a linked network's
// picture, a picture of their own (camera or photo library, uploaded as a 50 × 50 JPEG), or the
// kit's default icon. After a change it asks the server to refresh the pictures and downloads the
// sources at most three times, 3 s apart, until the new pictures have arrived.

#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/pickers/ImagePickerController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

namespace vz::pages
{
// The upload's side in points, and the JPEG quality it is sent at.
inline constexpr float kProfilePictureSide = 50;
inline constexpr float kProfilePictureJpegQuality = 0.7f;
// The half turn that, with the mirror before it, turns the picture upright in the bitmap. (A value
// a little off π would leave the picture slightly tilted.)
inline constexpr float kProfilePictureRotation = std::numbers::pi_v<float>;
// Refresh flags.
inline constexpr int kRefreshFacebook = 1;
inline constexpr int kRefreshTwitter = 2;
inline constexpr int kRefreshUpload = 4;
inline constexpr int kRefreshAll = 7;
inline constexpr int kMaxPictureDownloads = 3;
inline constexpr double kPictureDownloadInterval = 3.0;

// The picture as the upload sends it: drawn into a 50 × 50 bitmap, stretched to the square.
[[nodiscard]] platform::Ref<platform::PlatformImage>
profilePictureFromImage(const platform::PlatformImage& image);
// The icon of a network's row, and the page that links that network; none for other types.
[[nodiscard]] std::optional<std::string> credentialImageName(const std::string& credentialType);
[[nodiscard]] std::optional<std::string> credentialControllerName(const std::string& credentialType);
} // namespace vz::pages

class VZProfilePictureCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    VZPointer<VZImageView> profilePictureView;
    platform::Ref<platform::ImageView> credentialImageView;
    platform::Ref<platform::Label> credentialTextLabel;
    platform::Ref<platform::ImageView> checkmark;

    [[nodiscard]] const char* className() const override { return "VZProfilePictureCell"; }
};

// The platform's picker, shown over the kit's root controller.
class VZCustomImagePickerController : public platform::ImagePickerController
{
public:
    void show();
    void hide();

private:
    platform::Ref<platform::ViewController> m_presenter;
};

class VZSelectProfilePictureController : public VZTableSequenceControllerHelper,
                                         public platform::ImagePickerControllerDelegate,
                                         public platform::PopoverControllerDelegate
{
public:
    ~VZSelectProfilePictureController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    platform::Ref<VZService> getService() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void onBeforeResourcesProcessed(const platform::Ref<VZPaginatedSeries>& series) override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    std::optional<std::string> getTableHeaderViewName() override { return "SelectProfilePictureHeader"; }
    std::string getNoDataFoundMessage() override { return {}; }
    bool allowPagination() override { return false; }
    void onTableHeaderCreated(platform::Object& header) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;
    bool canReceiveCallbacksNow() override { return true; }

    void didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                       const platform::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
    void popoverControllerDidDismissPopover(platform::PopoverController&) override;

    void _clickedRefresh();
    void _refreshProfilePictures(int flags);
    void _imageSelected(const platform::PlatformImage& image);

    [[nodiscard]] platform::BarButtonItem* refreshButton() const { return m_refreshButton.get(); }
    [[nodiscard]] int refreshCount() const { return m_refreshCount; }
    // A download waits for its 3 s.
    [[nodiscard]] bool isRetryPending() const { return m_retry && m_retry->isValid(); }
    [[nodiscard]] platform::ActionSheet* imageSourceSheet() const { return m_sourceSheet.get(); }
    [[nodiscard]] VZCustomImagePickerController* imagePicker() const { return m_picker.get(); }
    [[nodiscard]] platform::PopoverController* imagePickerPopoverController() const
    {
        return m_popover.get();
    }

private:
    void _redownloadCredentials();
    void _refreshSuccess(platform::Ref<VZPaginatedSeries> series);
    void _refreshFailure();
    void _uploadSuccessWithIgnored();
    void _selectSourceSuccess(platform::Ref<platform::Object> ignored,
                              platform::Ref<platform::Object> credential);
    void _selectSourceFailure();
    void _presentCustomImageActionSheet();
    void _openPicker(platform::ImagePickerSourceType source);
    void _closePicker();
    void showReply(const platform::Ref<VZPaginatedSeries>& series);
    void orientationDidChange(const platform::Notification& n);

    platform::Ref<platform::BarButtonItem> m_refreshButton;
    platform::Ref<VZUsersCredential> m_facebookWaiting, m_twitterWaiting, m_httpBasicWaiting;
    platform::Ref<platform::ActionSheet> m_sourceSheet;
    platform::Ref<VZCustomImagePickerController> m_picker;
    platform::Ref<platform::PopoverController> m_popover;
    platform::Ref<platform::Timer> m_retry;
    std::optional<platform::IndexPath> m_selectedPath;
    std::uint64_t m_orientationToken = 0;
    int m_refreshCount = 0;
    bool m_redownloadOnNextAppear = false;
    bool m_refreshOnNextRedownload = false;
};
