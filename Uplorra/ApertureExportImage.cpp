/*
 * Splits a keyword line into tags and packs an image's fields into the parameters of an upload.
 */
#include "ApertureExportImage.h"

#include "foundation/Log.h"

ApertureExportImage::ApertureExportImage(const QString& filename) : m_filename(filename), m_thumbnail(filename)
{
    foundation::logMessage("Thumbnail for %@: %@\n", {m_filename, m_thumbnail});
}

void ApertureExportImage::setKeywordString(const QString& keywords)
{
    m_keywords.clear();
    for (const QString& piece : keywords.split(QLatin1Char(','))) {
        qsizetype start = 0;
        // White space goes only from the front: " red , ,blue" gives "red " and "blue", and the
        // blank middle piece, empty after this, is skipped.
        while (start < piece.size() && piece.at(start).isSpace())
            ++start;
        const QString tag = piece.mid(start);
        if (tag.isEmpty())
            continue;
        foundation::logMessage("Found tag: %@\n", {tag});
        m_keywords.append(tag);
    }
}

FlickrParameters ApertureExportImage::flickrUploadDictionary() const
{
    FlickrParameters parameters;
    // A title set to an empty text is still sent; one that was not set is left out.
    if (m_title)
        parameters.insert(QStringLiteral("title"), *m_title);
    if (m_description)
        parameters.insert(QStringLiteral("description"), *m_description);
    if (!m_keywords.isEmpty())
        parameters.insert(QStringLiteral("tags"), keywordString());
    parameters.insert(QStringLiteral("is_public"), QStringLiteral("1"));
    return parameters;
}
