#pragma once
// The two simplest table pages: one resource fetched by id and shown as sections of described cells
// (each item a VZTableSectionCellDescription), and sections built locally with no request. Also the
// framework's own empty-data page ("EmptyDataSet") for when the kit's bundle ships none.

#include "kit/ui/VZTableControllerHelper.h"
#include "platform/ui/Label.h"

class VZTableSingleControllerHelper : public VZTableControllerHelper
{
public:
    using VZTableControllerHelper::VZTableControllerHelper;

    std::string resourceId;
    // Sections for the loaded resource; none by default.
    virtual std::optional<SectionList>
    tableSectionDescriptionsForResource(const platform::Ref<platform::Object>&)
    {
        return std::nullopt;
    }
    // Asks for the resource by id; pages answer it with their service's show request.
    virtual void getShowWithId(const std::string& id, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure)
    {
    }

    std::string getCellControllerNameFromSection(const VZObjectList& objects, std::size_t row) override;
    platform::Ref<platform::Object> getResourceFromSection(const VZObjectList& objects,
                                                           std::size_t row) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) override;
};

class VZTableStaticControllerHelper : public VZTableControllerHelper
{
public:
    using VZTableControllerHelper::VZTableControllerHelper;

    virtual std::optional<SectionList> buildTableSectionDescriptions() { return std::nullopt; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::Ref<platform::Object> getResourceFromSection(const VZObjectList&, std::size_t) override
    {
        return {};
    }
};

// A centred message over the table's footer area.
class VZEmptyDataSetController : public platform::ViewController
{
public:
    void loadView() override;
    void setMessage(const std::string& message);
    [[nodiscard]] const std::string& message() const { return m_message; }

private:
    // The label as high as the message needs at its width (at least its first height), so that a
    // long message shows whole.
    void fitLabel();
    std::string m_message;
    platform::Ref<platform::Label> m_label;
};

namespace vz::ui
{
// Registers the table framework's classes with the kit's class registry (idempotent).
void registerTableClasses();
} // namespace vz::ui
