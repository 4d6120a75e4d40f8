#pragma once
// Attributed strings in and out of a QTextDocument, for the rich-text views of the inspectors and
// sheets: fonts (by face, in points), text colour, kerning, underline and paragraph alignment
// travel both ways. Paragraph breaks become blocks and come back as "\n"; line separators stay.
// Attributes a document cannot hold (drawing colour, ligatures, strokes, shadows, links) are left
// behind on the way in.
#include <QTextCharFormat>
#include <QTextDocument>

#include "text/AttributedString.h"

namespace text {

class TextDocumentBridge {
public:
    // Replaces the document's content.
    static void setDocumentText(QTextDocument& document, const AttributedString& string);
    static AttributedString attributedStringFromDocument(const QTextDocument& document);

    // One run's attributes as a document's character format and back, for editors that style a
    // selection or the typing attributes themselves.
    static QTextCharFormat charFormatForAttributes(const Attributes& attributes);
    static Attributes attributesForCharFormat(const QTextCharFormat& format);
    // A block's alignment as the platform's paragraph alignment.
    static TextAlignment alignmentForQtAlignment(Qt::Alignment alignment);
};

}  // namespace text
