/*
 * Copies an XML packet token by token from a stream reader to a stream writer, dropping the second
 * and later occurrences of a simple RDF property on the way. A stack of open elements mirrors the
 * nesting, and an element that holds properties points to the set of names seen in its scope.
 * Attributes and child elements go through the same sets, so a property written once in each form
 * is found as a repeat. The copy is returned only when the whole packet was read without error and
 * something was left out.
 */
#include "TolerantXmp.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <set>
#include <vector>

namespace imageio {

namespace {

const QLatin1String kRdfNamespace("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QLatin1String kXmlNamespace("http://www.w3.org/XML/1998/namespace");

using PropertyNames = std::set<QString>;

// An open element. Descriptions, and elements whose parse type makes them one, hold properties; the
// properties of the top-level descriptions (children of rdf:RDF) share one set of names, since they
// all describe the same resource.
struct OpenElement {
    bool isRdfRoot = false;
    bool holdsProperties = false;
    // Points to the shared top-level set or to ownNames, and stays null when holdsProperties is
    // false. ownNames lives on the heap so that this pointer still holds when the vector of open
    // elements grows and moves its entries.
    PropertyNames* names = nullptr;
    std::unique_ptr<PropertyNames> ownNames;
};

QString propertyName(QStringView namespaceUri, QStringView localName)
{
    // The key uses the namespace URI and not the prefix, so two prefixes bound to one URI name the
    // same property.
    return namespaceUri.toString() + QLatin1Char(' ') + localName.toString();
}

// Reads past the element just started. False when it holds an element: it is not a simple property.
bool skipSimpleElement(QXmlStreamReader& reader)
{
    bool simple = true;
    // Depth starts at 1 for the element already opened. Reading goes on after a child is found, up
    // to the matching end tag or an error.
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            simple = false;
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return simple && !reader.hasError();
}

}  // namespace

std::optional<TolerantXmp::Repaired> TolerantXmp::withoutRepeatedProperties(const std::string& packet)
{
    // The reader works on the packet's bytes without copying them, so the packet has to outlive
    // it.
    QXmlStreamReader reader(QByteArray::fromRawData(packet.data(), qsizetype(packet.size())));
    QByteArray output;
    QXmlStreamWriter writer(&output);
    writer.setAutoFormatting(false);
    std::vector<OpenElement> open;
    PropertyNames topLevelNames;
    int repeats = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty())
                writer.writeStartDocument(reader.documentVersion().toString());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Nothing of the kind belongs in a packet, and nothing in one is expanded here.
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            // This points into the vector and is used only before the push_back below, which may
            // move the entries.
            OpenElement* parent = open.empty() ? nullptr : &open.back();
            if (parent && parent->holdsProperties) {
                const QString name = propertyName(reader.namespaceUri(), reader.name());
                if (!parent->names->insert(name).second) {
                    // The skip also consumes the end tag, so neither the writer nor the stack sees
                    // the dropped element and both stay balanced.
                    if (!skipSimpleElement(reader))
                        return std::nullopt;
                    ++repeats;
                    break;
                }
            }
            const bool isRdf = reader.namespaceUri() == kRdfNamespace;
            OpenElement element;
            element.isRdfRoot = isRdf && reader.name() == QLatin1String("RDF");
            element.holdsProperties = (isRdf && reader.name() == QLatin1String("Description")) ||
                                      reader.attributes().value(kRdfNamespace, QLatin1String("parseType")) == QLatin1String("Resource");
            if (element.holdsProperties) {
                if (parent && parent->isRdfRoot) {
                    element.names = &topLevelNames;
                } else {
                    element.ownNames = std::make_unique<PropertyNames>();
                    element.names = element.ownNames.get();
                }
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            // The reader reports namespace declarations apart from the attributes. They are
            // written back by hand because names are copied with their prefixes, which would be
            // unbound without them.
            for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
                const QString prefix = declaration.prefix().toString();
                writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                      declaration.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                // An attribute of a description in a namespace of its own is a simple property.
                const bool isProperty = element.holdsProperties && !attribute.namespaceUri().isEmpty() &&
                                        attribute.namespaceUri() != kRdfNamespace && attribute.namespaceUri() != kXmlNamespace;
                // With tiff:Orientation as an attribute of one top-level description and an
                // element of the next, the attribute enters the set here, the element then fails
                // to insert in the check above, and repeats ends at 1.
                if (isProperty && !element.names->insert(propertyName(attribute.namespaceUri(), attribute.name())).second) {
                    ++repeats;
                    continue;
                }
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    // A packet cut off in the middle leaves the loop with an error set, so its partial output is
    // not returned.
    if (reader.hasError() || repeats == 0)
        return std::nullopt;
    return Repaired{output.toStdString(), repeats};
}

}  // namespace imageio
