#pragma once
// A multipart/form-data body for the service: one part per signed parameter and, for an upload,
// the photo. Every part opens with "--" and the boundary; the body closes with "--", the boundary
// and "--", with no line break after it. The boundary is checked against everything that goes into
// the parts, and a part name or file name with a line break is refused, so no value can forge a
// part or a header.
#include <QByteArray>
#include <QString>

#include "FlickrAuth.h"

class FlickrPost {
public:
    explicit FlickrPost(const QByteArray& boundary);

    // 32 random hexadecimal digits after ten hyphens, new for every body.
    static QByteArray randomBoundary();
    // "image/png", "image/tiff" or "image/jpeg", from the data's signature, or from the file
    // name's extension (any letter case) when the data has none of the three.
    static QString contentTypeForPhoto(const QByteArray& photoData, const QString& filename);

    // Adds "api_key", "auth_token" (when signed in) and "api_sig" to a copy of the parameters and
    // appends a part for each, then the closing delimiter when asked. False (the body is then
    // unusable) when a value holds the boundary or a name a line break.
    bool appendFlickrFormDataWithAuth(const FlickrAuth& auth, const FlickrParameters& parameters, bool closeFormData);
    // Appends the photo part (the last path component of `filename` as its file name) and the
    // closing delimiter, which follows the line break that ends the photo bytes.
    bool appendFlickrPhotoData(const QByteArray& photoData, const QString& filename);

    const QByteArray& data() const { return m_data; }
    const QByteArray& boundary() const { return m_boundary; }
    QByteArray contentType() const;
    bool isValid() const { return m_valid; }

private:
    bool appendPart(const QByteArray& headers, const QByteArray& content);
    static bool quotedHeaderValue(const QString& value, QByteArray& quoted);

    QByteArray m_boundary;
    QByteArray m_data;
    bool m_valid = true;
};
