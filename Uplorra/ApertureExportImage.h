#pragma once
// A record of one photo to upload: its file, a thumbnail that refers to the file, the encoded
// data, title, description, keywords, photoset and, once uploaded, its id on the service. It makes
// the service's upload parameters.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "FlickrAuth.h"

class ApertureExportImage {
public:
    explicit ApertureExportImage(const QString& filename);

    void setFilename(const QString& filename) { m_filename = filename; }
    const QString& filename() const { return m_filename; }
    // The thumbnail is a reference to an image file; nothing is read until someone shows it.
    void setThumbnail(const QString& imagePath) { m_thumbnail = imagePath; }
    const QString& thumbnail() const { return m_thumbnail; }
    void setImageData(const QByteArray& data) { m_imageData = data; }
    const QByteArray& imageData() const { return m_imageData; }
    void setTitle(const QString& title) { m_title = title; }
    const std::optional<QString>& title() const { return m_title; }
    void setPhotoSet(const QString& photoset) { m_photoset = photoset; }
    const QString& photoset() const { return m_photoset; }
    void setPhotoID(const QString& photoID) { m_photoID = photoID; }
    const QString& photoID() const { return m_photoID; }

    // The description is plain text: the service takes nothing else.
    void setDescription(const QString& description) { m_description = description; }
    const std::optional<QString>& description() const { return m_description; }
    void setDescriptionString(const QString& description) { m_description = description; }
    QString descriptionString() const { return m_description.value_or(QString()); }

    void setKeywordArray(const QStringList& keywords) { m_keywords = keywords; }
    const QStringList& keywordArray() const { return m_keywords; }
    void addKeyword(const QString& keyword) { m_keywords.append(keyword); }
    // The pieces between commas, white space before a piece and empty pieces skipped.
    void setKeywordString(const QString& keywords);
    void setKeywordString(const QStringList& keywords) { setKeywordArray(keywords); }
    QString keywordString() const { return m_keywords.join(QStringLiteral(", ")); }

    // "title" and "description" when set, "tags" when there are keywords, and "is_public" = "1".
    FlickrParameters flickrUploadDictionary() const;

private:
    QString m_filename;
    QString m_thumbnail;
    QByteArray m_imageData;
    std::optional<QString> m_title;
    std::optional<QString> m_description;
    QStringList m_keywords;
    QString m_photoset;
    QString m_photoID;
};
