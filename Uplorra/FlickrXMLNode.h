#pragma once
// A node of a reply document of the service, read by XPath. The document is parsed strictly: a
// reply with a document type declaration (and so any entity definitions) is refused, no entity is
// expanded, and anything that is not one well-formed element tree is a failure.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "FlickrError.h"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

class FlickrXMLNode {
public:
    FlickrXMLNode() = default;

    // The document of `data`, or nothing with the reason in `error`.
    static std::optional<FlickrXMLNode> documentWithData(const QByteArray& data, FlickrError* error = nullptr);

    bool isNull() const { return m_node == nullptr; }

    // The first node the XPath finds (relative paths start at this node), or nothing. An XPath
    // that cannot be evaluated is logged as "Caught %@: %@" and finds nothing.
    std::optional<FlickrXMLNode> elementForXPath(const QString& xpath) const;
    QList<FlickrXMLNode> elementsForXPath(const QString& xpath) const;
    std::optional<QString> elementStringValueForXPath(const QString& xpath) const;
    std::optional<QString> attributeStringValueForXPath(const QString& xpath, const QString& attribute) const;

    // The text of every text node below this one, in document order.
    QString stringValue() const;
    std::optional<QString> attribute(const QString& name) const;
    // The node written out as XML on one line.
    QString XMLString() const;

    // True when this document is the service's error reply ("stat" other than "ok"); the error
    // (service domain, the code of "/rsp/err" or 0, its "msg" when present) goes to `error`.
    bool hasFlickrError(FlickrError* error = nullptr) const;

private:
    FlickrXMLNode(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node_struct* node);

    std::shared_ptr<const pugi::xml_document> m_document;
    pugi::xml_node_struct* m_node = nullptr;
};
