/*
 * Parses a reply with pugixml and hands out light node handles from which XPath queries start.
 * documentWithData refuses anything but a single element tree and returns the document node; the
 * query methods go through elementsForXPath, which wraps each match in a new handle. Every
 * non-null handle shares ownership of the document, because the raw node pointer is valid only
 * while that document lives. A default-constructed handle is null, and queries on it find nothing.
 */
#include "FlickrXMLNode.h"

#include <pugixml.hpp>

#include <exception>
#include <sstream>

#include "FlickrKeys.h"
#include "foundation/Log.h"

namespace {

// A null pointer gives an empty string.
QString fromPugi(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

// Evaluates an XPath from `node`; an exception on the way is logged and finds nothing.
pugi::xpath_node_set select(const pugi::xml_node& node, const QString& xpath)
{
    try {
        return node.select_nodes(xpath.toUtf8().constData());
    } catch (const pugi::xpath_exception& exception) {
        foundation::logMessage("Caught %@: %@", {QStringLiteral("XPathException"), QString::fromUtf8(exception.what())});
    } catch (const std::exception& exception) {
        foundation::logMessage("Caught %@: %@", {QStringLiteral("Exception"), QString::fromUtf8(exception.what())});
    }
    return {};
}

}  // namespace

FlickrXMLNode::FlickrXMLNode(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node_struct* node)
    : m_document(std::move(document)), m_node(node)
{
}

std::optional<FlickrXMLNode> FlickrXMLNode::documentWithData(const QByteArray& data, FlickrError* error)
{
    // Fills `error` if the caller passed one and returns the empty optional, so each refusal below
    // is a single return statement.
    const auto fail = [error](int code, const QString& description) -> std::optional<FlickrXMLNode> {
        if (error)
            *error = FlickrError{QString::fromLatin1(kFlickrReplyErrorDomain), code, description};
        return std::nullopt;
    };
    auto document = std::make_shared<pugi::xml_document>();
    // Document type declarations are kept as nodes so that they can be refused; entities other
    // than the five predefined ones and character references are never expanded by the parser.
    const pugi::xml_parse_result result =
        document->load_buffer(data.constData(), static_cast<size_t>(data.size()), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    // The parser's own status number becomes the error code, in the same domain as the refusals
    // below.
    if (!result)
        return fail(static_cast<int>(result.status), fromPugi(result.description()));
    // Looks at the top level only: <a/><b/> counts two elements and is refused after the loop.
    int elements = 0;
    for (pugi::xml_node child = document->first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype)
            return fail(pugi::status_bad_doctype, QStringLiteral("Document type declarations are not accepted"));
        if (child.type() == pugi::node_element)
            ++elements;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return fail(pugi::status_no_document_element, QStringLiteral("Text outside the document element"));
    }
    if (elements != 1)
        return fail(pugi::status_no_document_element, QStringLiteral("Not exactly one document element"));
    // Taken in its own statement: inside the argument list below, `document` might already have
    // been moved from when it is read.
    pugi::xml_node_struct* root = document->internal_object();
    return FlickrXMLNode(std::move(document), root);
}

std::optional<FlickrXMLNode> FlickrXMLNode::elementForXPath(const QString& xpath) const
{
    // Collects every match and keeps the first, so an expression with many matches costs as much
    // here as in elementsForXPath.
    const QList<FlickrXMLNode> found = elementsForXPath(xpath);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<FlickrXMLNode> FlickrXMLNode::elementsForXPath(const QString& xpath) const
{
    QList<FlickrXMLNode> found;
    if (isNull())
        return found;
    const pugi::xpath_node_set nodes = select(pugi::xml_node(m_node), xpath);
    for (const pugi::xpath_node& node : nodes) {
        // An XPath can also select attributes, for which node() is null; those matches are left
        // out.
        if (node.node())
            found.append(FlickrXMLNode(m_document, node.node().internal_object()));
    }
    return found;
}

std::optional<QString> FlickrXMLNode::elementStringValueForXPath(const QString& xpath) const
{
    const auto node = elementForXPath(xpath);
    if (!node)
        return std::nullopt;
    // An element without text gives an empty string, whereas no match gives nothing.
    return node->stringValue();
}

std::optional<QString> FlickrXMLNode::attributeStringValueForXPath(const QString& xpath, const QString& attribute) const
{
    const auto node = elementForXPath(xpath);
    if (!node)
        return std::nullopt;
    // The result is empty both when no element matches and when the first match lacks the
    // attribute; later matches are not tried.
    return node->attribute(attribute);
}

QString FlickrXMLNode::stringValue() const
{
    if (isNull())
        return {};
    // Compiled once and reused by later calls. For <a>x<b>y</b></a> it gives "xy".
    static const pugi::xpath_query textOfNode("string(.)");
    return QString::fromStdString(textOfNode.evaluate_string(pugi::xpath_node(pugi::xml_node(m_node))));
}

std::optional<QString> FlickrXMLNode::attribute(const QString& name) const
{
    if (isNull())
        return std::nullopt;
    // An attribute that is present with an empty value yields an empty string, which callers can
    // tell from a missing one.
    const pugi::xml_attribute found = pugi::xml_node(m_node).attribute(name.toUtf8().constData());
    if (!found)
        return std::nullopt;
    return fromPugi(found.value());
}

QString FlickrXMLNode::XMLString() const
{
    if (isNull())
        return {};
    std::ostringstream out;
    // The raw format adds no indentation or line breaks of its own.
    pugi::xml_node(m_node).print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

bool FlickrXMLNode::hasFlickrError(FlickrError* error) const
{
    if (isNull())
        return false;
    pugi::xml_node root(m_node);
    // documentWithData returns the document node, which carries no attributes, so the check moves
    // on to its element.
    if (root.type() == pugi::node_document)
        root = root.find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
    // A missing "stat" reads as an empty string and therefore counts as an error reply.
    if (QLatin1String(root.attribute("stat").value()) == QLatin1String("ok"))
        return false;
    if (error) {
        bool numeric = false;
        // The absolute path starts at the document root, whichever node this is. A missing or
        // non-numeric code leaves `numeric` false: "98" gives 98, "abc" gives 0.
        const int code = attributeStringValueForXPath(QStringLiteral("/rsp/err"), QStringLiteral("code")).value_or(QString()).toInt(&numeric);
        *error = FlickrError{QString::fromLatin1(kFlickrServiceErrorDomain), numeric ? code : 0,
                             attributeStringValueForXPath(QStringLiteral("/rsp/err"), QStringLiteral("msg"))};
    }
    return true;
}
