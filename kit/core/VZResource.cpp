#include "kit/core/VZResource.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZServerNotification.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZXmlResourceWriter.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZXmlReplyReader.h"

#include <array>
#include <typeinfo>

bool VZResource::initWithId(std::optional<std::string> id)
{
    m_resourceId = std::move(id);
    return true;
}

const VZResourceDataMap& VZResource::getDataMap() const
{
    static const VZResourceDataMap empty;
    return empty;
}

const VZClass* VZResource::resourceClass()
{
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZResource>("VZResource");
    return cls;
}

void VZResource::encodeWithJsonCoder(VZJsonCoder& coder) const
{
    coder.encodeObject(m_resourceId ? platform::Value(*m_resourceId) : platform::Value(), "id");
}

void VZResource::registerJsonValueTypesForDecoding(VZJsonValueMap& map)
{
    map["id"] = platform::make<VZJsonObjectValue>(
        [](platform::Object& target, const platform::Value& value)
        {
            auto* resource = dynamic_cast<VZResource*>(&target);
            if (!resource)
                return;
            if (value.isString())
                resource->setResourceId(value.string());
            else if (value.isInteger())
                resource->setResourceId(std::to_string(value.integerValue()));
            else
                resource->setResourceId(std::nullopt);
        });
}

void VZResource::registerForJsonCoding()
{
    VZJsonValueMap map;
    registerJsonValueTypesForDecoding(map);
    VZJsonCoder::registerClass(resourceClass(), "resource", std::move(map));
}

namespace
{

// Registered once when the program loads, so that any JSON reply in the resource form decodes to one.
[[maybe_unused]] const bool kRegisteredForJsonCoding = (VZResource::registerForJsonCoding(), true);

// The object made for a reply element as a resource, or nullptr. A reply makes objects of a few
// classes thousands of times, so each thread remembers the last few classes it found to be
// resources: an object of one of them needs only its type compared, not a search of its bases.
VZResource* asResource(platform::Object& object)
{
    thread_local std::array<const std::type_info*, 4> known{};
    thread_local std::size_t next = 0;
    const std::type_info& type = typeid(object);
    // The same record nearly always: compared by address first, as a comparison of two different
    // records may compare their names.
    for (const std::type_info* k : known)
        if (k == &type)
            return static_cast<VZResource*>(&object);
    for (const std::type_info* k : known)
        if (k && *k == type)
            return static_cast<VZResource*>(&object);
    auto* resource = dynamic_cast<VZResource*>(&object);
    if (resource)
    {
        known[next] = &type;
        next = (next + 1) % known.size();
    }
    return resource;
}

// The object a class makes for a reply element, filled from it, as the plain object reference the
// lists and setters take: the made object's own reference is handed on, with no count taken and
// dropped again for a typed one. Empty when the class makes nothing or no resource.
platform::Ref<platform::Object> buildResourceObject(VZXmlElement& element, const VZClass* resourceClass,
                                                    const VZResourceNameMap& map)
{
    if (!resourceClass)
        return nullptr;
    platform::Ref<platform::Object> object = resourceClass->make();
    VZResource* resource = object ? asResource(*object) : nullptr;
    if (!resource)
        return nullptr;
    resource->populateFromXml(element, map);
    return object;
}

// The same for an element's own name, or empty when the name is not in the map.
platform::Ref<platform::Object> parseResourceObject(VZXmlElement& element, const VZResourceNameMap& map)
{
    return buildResourceObject(element, map.getTypeNamed(element.name()), map);
}

// Shows a server-pushed notice through the screens and keeps it out of the series.
void showServerNotification(VZXmlElement& element)
{
    VZResourceNameMap map;
    map.addResource(VZServerNotification::kResourceName, VZServerNotification::resourceClassRecord());
    auto notification =
        VZResource::buildIdentifiedResource(element, VZServerNotification::resourceClassRecord(), map);
    if (notification)
        VadoZidor::subsystems().screens->showServerNotification(notification);
}

// The children of a "table_meta_data" element as resources.
VZObjectList readTableMetaData(VZXmlElement& element, const VZResourceNameMap& map)
{
    return VZResource::parseNestedResourceArrayFromElement(element, map);
}

// Reads the plain form of a reply into a series from the parser's events, as
// pagintedSeriesFromXmlDocument reads it from a document: the table meta data, the paging header and
// server notices are read from elements of their own (the notices kept to be shown once the whole
// reply was read), every other child by the name map.
class SeriesReader final : public VZXmlReplyReader::Handler
{
public:
    explicit SeriesReader(const VZResourceNameMap& map) : m_map(map) {}

    bool readsRoot(std::string_view name) override { return name == "resources"; }
    VZXmlReplyReader::Part partNamed(std::string_view name, const VZClass*& cls) override
    {
        if (name == "table_meta_data" || name == VZPaginatedSeriesHeader::getElementName() ||
            name == VZServerNotification::kResourceName)
            return VZXmlReplyReader::Part::Element;
        cls = m_map.getTypeNamed(name);
        return cls ? VZXmlReplyReader::Part::Resource : VZXmlReplyReader::Part::Skip;
    }
    platform::Ref<platform::Object> make(const VZClass& cls) override
    {
        platform::Ref<platform::Object> object = cls.make();
        VZResource* resource = object ? asResource(*object) : nullptr;
        if (!resource)
            return nullptr;
        resource->setResourceId(std::nullopt); // as populateFromXml starts
        return object;
    }
    const VZResourceDataMap& fieldsOf(platform::Object& object) override
    {
        return static_cast<VZResource&>(object).getDataMap();
    }
    void setId(platform::Object& object, std::string id) override
    {
        static_cast<VZResource&>(object).setResourceId(std::move(id));
    }
    void resource(platform::Ref<platform::Object> object) override { m_series->addObject(std::move(object)); }
    void element(VZPointer<VZXmlElement> element) override
    {
        const std::string& name = element->name();
        if (name == "table_meta_data")
            m_series->setTableMetaDataObjects(readTableMetaData(*element, m_map));
        else if (name == VZPaginatedSeriesHeader::getElementName())
            m_series->setHeader(VZPaginatedSeriesHeader::paginationHeaderWithXmlElement(*element));
        else
            m_notices.push_back(std::move(element));
    }

    [[nodiscard]] const platform::Ref<VZPaginatedSeries>& series() const noexcept { return m_series; }
    void showNotices()
    {
        for (const auto& notice : m_notices)
            showServerNotification(*notice);
    }

private:
    const VZResourceNameMap& m_map;
    platform::Ref<VZPaginatedSeries> m_series = VZPaginatedSeries::paginatedSeries();
    std::vector<VZPointer<VZXmlElement>> m_notices;
};

} // namespace

platform::Ref<VZPaginatedSeries>
VZResource::resourcesFromXmlData(std::string_view bytes, const VZResourceNameMap& map, std::string* error)
{
    SeriesReader reader(map);
    switch (VZXmlReplyReader::read(bytes, map, reader, error))
    {
    case VZXmlReplyReader::Result::Read:
        reader.showNotices();
        return reader.series();
    case VZXmlReplyReader::Result::Declined:
        break;
    case VZXmlReplyReader::Result::Refused:
        return nullptr;
    }
    auto document = VZXmlDocument::xmlDocumentWithData(bytes, error);
    return document ? resourcesFromXml(*document, map) : nullptr;
}

platform::Ref<VZPaginatedSeries> VZResource::resourcesFromXml(VZXmlDocument& document,
                                                              const VZResourceNameMap& map)
{
    if (!document.pushNextUnreadScopeWithNameIfAvailable("resource_sections"))
        return pagintedSeriesFromXmlDocument(document, map);
    auto series = VZPaginatedSeries::paginatedSeries();
    if (document.pushNextUnreadScopeWithNameIfAvailable("table_meta_data"))
    {
        series->setTableMetaDataObjects(parseNestedResourceArrayFromDocument(document, map));
        document.popScope();
    }
    while (document.pushNextUnreadScopeWithNameIfAvailable("resource_section"))
    {
        series->addObject(parseSection(document, map));
        document.popScope();
    }
    document.popScope();
    return series;
}

platform::Ref<VZPaginatedSeries> VZResource::pagintedSeriesFromXmlDocument(VZXmlDocument& document,
                                                                           const VZResourceNameMap& map)
{
    auto series = VZPaginatedSeries::paginatedSeries();
    if (!document.pushNextUnreadScopeWithNameIfAvailable("resources"))
        return series;
    // The scope holds its children while they are read.
    VZXmlElement& scope = *document.currentScope();
    while (VZXmlElement* element = scope.takeNextUnreadChild())
    {
        const std::string& name = element->name();
        if (name == "table_meta_data")
            series->setTableMetaDataObjects(readTableMetaData(*element, map));
        else if (name == VZPaginatedSeriesHeader::getElementName())
            series->setHeader(VZPaginatedSeriesHeader::paginationHeaderWithXmlElement(*element));
        else if (name == VZServerNotification::kResourceName)
            showServerNotification(*element);
        else if (auto resource = parseResourceObject(*element, map))
            series->addObject(std::move(resource));
    }
    document.popScope();
    return series;
}

platform::Ref<VZTableSectionDescription> VZResource::parseSection(VZXmlDocument& document,
                                                                  const VZResourceNameMap& map)
{
    auto section = VZTableSectionDescription::create();
    std::string text;
    if (document.currentScope()->getValueWithName("name", text))
        section->title = text;
    if (document.currentScope()->getValueWithName("identifier", text))
        section->identifier = text;
    section->page = pagintedSeriesFromXmlDocument(document, map);
    return section;
}

platform::Ref<VZResource> VZResource::parseResource(VZXmlElement& element, const VZResourceNameMap& map)
{
    const VZClass* cls = map.getTypeNamed(element.name());
    if (!cls)
        return nullptr;
    return buildIdentifiedResource(element, cls, map);
}

platform::Ref<VZResource> VZResource::buildIdentifiedResource(VZXmlElement& element,
                                                              const VZClass* resourceClass,
                                                              const VZResourceNameMap& map)
{
    const platform::Ref<platform::Object> object = buildResourceObject(element, resourceClass, map);
    return platform::Ref<VZResource>(object ? asResource(*object) : nullptr);
}

void VZResource::populateFromXml(VZXmlElement& element, const VZResourceNameMap& map)
{
    m_resourceId.reset();
    std::string id;
    if (element.getValueWithName("id", id))
        m_resourceId = std::move(id);
    const VZResourceDataMap& fields = getDataMap();
    while (VZXmlElement* child = element.takeNextUnreadChild())
    {
        const VZFieldDescription* field = fields.getFieldDescription(child->name());
        if (!field)
            continue;
        if (field->isArray)
        {
            if (field->arraySetter)
                field->arraySetter(*this, parseNestedResourceArrayFromElement(*child, map));
        }
        else if (field->isNested())
        {
            const auto nested = buildResourceObject(*child, field->nestedClass, map);
            if (field->objectSetter)
                field->objectSetter(*this, nested);
        }
        else if (field->textSetter)
            field->textSetter(*this, child->text());
    }
}

VZObjectList VZResource::parseNestedResourceArrayFromElement(VZXmlElement& element,
                                                             const VZResourceNameMap& map)
{
    VZObjectList list;
    while (VZXmlElement* child = element.takeNextUnreadChild())
        if (auto resource = parseResourceObject(*child, map))
            list.push_back(std::move(resource));
    return list;
}

VZObjectList VZResource::parseNestedResourceArrayFromDocument(VZXmlDocument& document,
                                                              const VZResourceNameMap& map)
{
    VZObjectList list;
    while (auto child = document.readNextElement())
        if (auto resource = parseResourceObject(*child, map))
            list.push_back(std::move(resource));
    return list;
}

std::string VZResource::resourcesToXml(const VZObjectList& resources)
{
    return VZXmlResourceWriter::xmlStringFromResources(resources);
}

std::string VZResource::toResourceArrayXml() const
{
    return VZXmlResourceWriter::xmlStringFromResources(
        {platform::Ref<platform::Object>(const_cast<VZResource*>(this))});
}
