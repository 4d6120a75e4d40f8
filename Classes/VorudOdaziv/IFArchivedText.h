#pragma once
// Styled texts stored as data: a text object's preset text and the remembered copyright notice.
//
// Written as RTF of the text reduced to font, foreground colour, paragraph style and kern. Read
// from RTF (strict, bounded: text::RtfCodec) or from the archived form older files carry (the
// platform's non-keyed "streamtyped" archive of an attributed string). That archive is never
// handed to a general object decoder: a small, bounded reader checks its header and class name
// and salvages only the plain string, which then takes the reader's own style.
#include <QByteArray>
#include <QString>
#include <optional>

#include "text/AttributedString.h"

class IFArchivedText {
public:
    // Older archives larger than this are refused.
    static constexpr int maxArchiveBytes = 1024 * 1024;
    // The attributes kept when a text is stored.
    static constexpr text::AttributeSet storedAttributes =
        text::FontAttribute | text::ForegroundColorAttribute | text::ParagraphStyleAttribute | text::KernAttribute;

    static QByteArray dataWithAttributedString(const text::AttributedString& string);
    // The text the data holds; a salvaged plain string takes `plainStyle`. None when the data is
    // neither a readable archive nor RTF.
    static std::optional<text::AttributedString> attributedStringWithData(const QByteArray& data,
                                                                          const text::Attributes& plainStyle);
    // The plain string of an older archived attributed string; none when the data is not one or
    // breaks any of the reader's limits.
    static std::optional<QString> plainStringFromArchive(const QByteArray& data);
    // Whether the data starts like an older archive (it is then never read as anything else).
    static bool isArchive(const QByteArray& data);
};
