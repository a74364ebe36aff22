#pragma once
// Writes resources back into the plain reply form the reader reads ("resources" holding one element
// per resource, "id" first, then each field that has a getter, in the data map's order). Text is
// escaped so that the reader gives back exactly what was written.

#include "kit/kernel/VZResourceMaps.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

class VZResource;

class VZXmlResourceNode : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZXmlResourceNode> nodeWithKey(std::string key,
                                                                      std::optional<std::string> value);
    [[nodiscard]] static platform::Ref<VZXmlResourceNode>
    nodeWithKey(std::string key, std::vector<platform::Ref<VZXmlResourceNode>> children);

    std::string key;
    // When set, the children are not written.
    std::optional<std::string> value;
    std::vector<platform::Ref<VZXmlResourceNode>> children;

    [[nodiscard]] std::string toXmlString() const;
    // The opening tag, the content and the closing tag.
    void appendXmlToString(std::string& out) const;
    void openScope(std::string& out) const;
    // The value (escaped) when there is one, else each child in order.
    void writeContent(std::string& out) const;
    void closeScope(std::string& out) const;
};

class VZXmlResourceWriter : public platform::Object
{
public:
    [[nodiscard]] static std::string xmlStringFromResources(const VZObjectList& resources);
    [[nodiscard]] static platform::Ref<VZXmlResourceWriter>
    xmlWriterWithResources(const VZObjectList& resources);

    [[nodiscard]] std::string createXmlAsString() const;
    [[nodiscard]] std::vector<platform::Ref<VZXmlResourceNode>>
    buildNodesFromResources(const VZObjectList& resources) const;
    [[nodiscard]] platform::Ref<VZXmlResourceNode> buildNodeFromResource(const VZResource& resource,
                                                                         const std::string& key) const;

private:
    platform::Ref<VZXmlResourceNode> mRootNode;
};

namespace vz
{
// Character data as XML text: "&", "<", ">", quotes and CR become references.
[[nodiscard]] std::string escapeXmlText(const std::string& text);
} // namespace vz
