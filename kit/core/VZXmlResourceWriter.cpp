/*
 * Turns a list of resources into one XML string in two passes: it first builds a tree of nodes
 * from the resources, then walks that tree and appends its text to a single string.
 * buildNodesFromResources and buildNodeFromResource call each other, so arrays and nested objects
 * become subtrees. The tree holds its texts unescaped; escaping happens once, when writeContent
 * puts a value out. A writer gets its root node in xmlWriterWithResources, which has to come
 * before createXmlAsString.
 */
#include "kit/core/VZXmlResourceWriter.h"

#include "kit/core/VZResource.h"

std::string vz::escapeXmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // A single pass over the input, so the "&" of a reference just written is not escaped again:
    // "<" gives "&lt;" and not "&amp;lt;".
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // A reader folds a raw CR (and CR LF) into LF; the reference survives.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

platform::Ref<VZXmlResourceNode> VZXmlResourceNode::nodeWithKey(std::string key,
                                                                std::optional<std::string> value)
{
    auto node = platform::make<VZXmlResourceNode>();
    node->key = std::move(key);
    node->value = std::move(value);
    return node;
}

// value stays unset here, which is what makes writeContent go on to the children; an empty list
// gives an element without content.
platform::Ref<VZXmlResourceNode>
VZXmlResourceNode::nodeWithKey(std::string key, std::vector<platform::Ref<VZXmlResourceNode>> children)
{
    auto node = platform::make<VZXmlResourceNode>();
    node->key = std::move(key);
    node->children = std::move(children);
    return node;
}

std::string VZXmlResourceNode::toXmlString() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    appendXmlToString(out);
    return out;
}

void VZXmlResourceNode::appendXmlToString(std::string& out) const
{
    openScope(out);
    writeContent(out);
    closeScope(out);
}

void VZXmlResourceNode::openScope(std::string& out) const
{
    out += '<';
    out += key;
    out += '>';
}

void VZXmlResourceNode::writeContent(std::string& out) const
{
    // This tests whether a value is set, not whether it has text: an empty string writes nothing
    // and still keeps the children out.
    if (value)
        out += vz::escapeXmlText(*value);
    else
        for (const auto& child : children)
            child->appendXmlToString(out);
}

void VZXmlResourceNode::closeScope(std::string& out) const
{
    out += "</";
    out += key;
    out += '>';
}

std::string VZXmlResourceWriter::xmlStringFromResources(const VZObjectList& resources)
{
    return xmlWriterWithResources(resources)->createXmlAsString();
}

platform::Ref<VZXmlResourceWriter> VZXmlResourceWriter::xmlWriterWithResources(const VZObjectList& resources)
{
    auto writer = platform::make<VZXmlResourceWriter>();
    writer->mRootNode =
        VZXmlResourceNode::nodeWithKey("resources", writer->buildNodesFromResources(resources));
    return writer;
}

std::string VZXmlResourceWriter::createXmlAsString() const
{
    return mRootNode->toXmlString();
}

std::vector<platform::Ref<VZXmlResourceNode>>
VZXmlResourceWriter::buildNodesFromResources(const VZObjectList& resources) const
{
    std::vector<platform::Ref<VZXmlResourceNode>> nodes;
    // Entries that are null or not a VZResource fail the cast and are left out, so the result can
    // be shorter than the list.
    for (const auto& o : resources)
        if (auto* resource = dynamic_cast<const VZResource*>(o.get()))
            nodes.push_back(buildNodeFromResource(*resource, resource->getResourceName()));
    return nodes;
}

platform::Ref<VZXmlResourceNode> VZXmlResourceWriter::buildNodeFromResource(const VZResource& resource,
                                                                            const std::string& key) const
{
    std::vector<platform::Ref<VZXmlResourceNode>> children;
    // A resource without an id still gets its "id" element, with nothing between the tags.
    children.push_back(VZXmlResourceNode::nodeWithKey(
        "id", resource.hasResourceId() ? std::optional<std::string>(resource.resourceId()) : std::nullopt));
    for (const VZFieldDescription& field : resource.getDataMap())
    {
        if (!field.hasGetter())
            continue;
        // Array entries are written under their own resource names, while a nested object below
        // takes the field's name. An empty array still writes the field's element.
        if (field.isArray && field.arrayGetter)
            children.push_back(VZXmlResourceNode::nodeWithKey(
                field.elementName, buildNodesFromResources(field.arrayGetter(resource))));
        else if (field.isNested() && field.objectGetter)
        {
            // nested holds the object while r, a plain pointer to it, is in use.
            auto nested = field.objectGetter(resource);
            if (auto* r = dynamic_cast<const VZResource*>(nested.get()))
                children.push_back(buildNodeFromResource(*r, field.elementName));
            // No nested object: nothing is written, so the reader leaves the field unset too (an
            // empty element would read back as an object without fields).
        }
        else if (field.textGetter)
            children.push_back(VZXmlResourceNode::nodeWithKey(field.elementName, field.textGetter(resource)));
    }
    return VZXmlResourceNode::nodeWithKey(key, std::move(children));
}
