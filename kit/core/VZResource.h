#pragma once
// The base of every object the service describes: its server id, the class-level description the
// reply parser needs (element name, field map, discovered notification), and the reader that turns
// one XML reply of the kit's API into resources (a paginated series). In JSON a resource is
// {"resource": {"id": text}}; the class registers itself with the JSON coder when the program loads.

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZJsonCoder.h"
#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <string_view>

class VZPaginatedSeries;
class VZTableSectionDescription;

class VZResource : public platform::Object, public VZJsonCodable
{
public:
    VZResource() = default;
    [[nodiscard]] bool initWithId(std::optional<std::string> id);

    // Empty when the object did not come from the server (or its reply carried no "id").
    [[nodiscard]] std::string resourceId() const { return m_resourceId.value_or(std::string()); }
    [[nodiscard]] bool hasResourceId() const noexcept { return m_resourceId.has_value(); }
    void setResourceId(std::optional<std::string> id) { m_resourceId = std::move(id); }

    // The class-level description, answered alike by every instance of a class.
    [[nodiscard]] virtual std::string getResourceName() const { return {}; }
    [[nodiscard]] virtual const VZResourceDataMap& getDataMap() const;
    [[nodiscard]] virtual std::string getResourceDiscoveredNotification() const { return {}; }

    // The record of VZResource itself; resource classes name it as their superclass.
    [[nodiscard]] static const VZClass* resourceClass();

    // JSON coding: the class name "resource" holding the id under "id" (null when there is none).
    [[nodiscard]] std::string classNameForJsonCoding() const override { return "resource"; }
    void encodeWithJsonCoder(VZJsonCoder& coder) const override;
    // Stores the decoder of "id" in the map: a text is the id, an integer its decimal text; null or
    // any other kind of value leaves the id unset.
    static void registerJsonValueTypesForDecoding(VZJsonValueMap& map);
    // Registers VZResource with the JSON coder under "resource" (done when the program loads; again
    // is harmless, so whoever decodes replies may call it after the coder was cleared).
    static void registerForJsonCoding();

    // Reading a reply: the sectioned form ("resource_sections") gives a series of section
    // descriptions, anything else the plain form ("resources"); another root gives an empty series.
    [[nodiscard]] static platform::Ref<VZPaginatedSeries> resourcesFromXml(VZXmlDocument& document,
                                                                           const VZResourceNameMap& map);
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    pagintedSeriesFromXmlDocument(VZXmlDocument& document, const VZResourceNameMap& map);
    // The same from a reply's bytes: the plain form is read straight from the parser's events,
    // without a document; any other root through the document. The same series as the document's
    // reading gives, and empty, with the reason in error when given, for input the document refuses
    // (nothing of it is shown then: the server notices of a reply are shown once it was read whole).
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    resourcesFromXmlData(std::string_view bytes, const VZResourceNameMap& map, std::string* error = nullptr);
    // With a "resource_section" open as the current scope.
    [[nodiscard]] static platform::Ref<VZTableSectionDescription> parseSection(VZXmlDocument& document,
                                                                               const VZResourceNameMap& map);
    // Empty when the element's name is not in the map.
    [[nodiscard]] static platform::Ref<VZResource> parseResource(VZXmlElement& element,
                                                                 const VZResourceNameMap& map);
    // Empty when the class does not make a VZResource.
    [[nodiscard]] static platform::Ref<VZResource> buildIdentifiedResource(VZXmlElement& element,
                                                                           const VZClass* resourceClass,
                                                                           const VZResourceNameMap& map);
    void populateFromXml(VZXmlElement& element, const VZResourceNameMap& map);
    [[nodiscard]] static VZObjectList parseNestedResourceArrayFromElement(VZXmlElement& element,
                                                                          const VZResourceNameMap& map);
    [[nodiscard]] static VZObjectList parseNestedResourceArrayFromDocument(VZXmlDocument& document,
                                                                           const VZResourceNameMap& map);

    // Writing: the plain reply form of the resources.
    [[nodiscard]] static std::string resourcesToXml(const VZObjectList& resources);
    [[nodiscard]] std::string toResourceArrayXml() const;

private:
    std::optional<std::string> m_resourceId;
};
