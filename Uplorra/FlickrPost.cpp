/*
 * Builds a multipart body in m_data, part by part. An upload appends the form data unclosed and
 * then the photo, which closes the body; a plain call closes it after the form data. A failure
 * clears m_valid for good, so the caller must drop the object and begin again with a new one.
 */
#include "FlickrPost.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include "FlickrKeys.h"

FlickrPost::FlickrPost(const QByteArray& boundary) : m_boundary(boundary)
{
    m_valid = !boundary.isEmpty() && !boundary.contains('\r') && !boundary.contains('\n') && !boundary.contains('"');
}

QByteArray FlickrPost::randomBoundary()
{
    // The 16 bytes are filled as four 32-bit numbers and become 32 digits, so the boundary has 42
    // characters.
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()), reinterpret_cast<quint32*>(random.data() + random.size()));
    return QByteArray(10, '-') + random.toHex();
}

QString FlickrPost::contentTypeForPhoto(const QByteArray& photoData, const QString& filename)
{
    if (photoData.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    // The length is given because these signatures contain a zero byte, which would end a plain C
    // string early.
    if (photoData.startsWith(QByteArray("II*\0", 4)) || photoData.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("image/tiff");
    if (photoData.startsWith("\xff\xd8\xff"))
        return QStringLiteral("image/jpeg");
    const QString extension = QFileInfo(filename).suffix().toLower();
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        return QStringLiteral("image/tiff");
    return QStringLiteral("image/jpeg");
}

QByteArray FlickrPost::contentType() const
{
    return QByteArrayLiteral("multipart/form-data; boundary=") + m_boundary;
}

bool FlickrPost::quotedHeaderValue(const QString& value, QByteArray& quoted)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(0)))
        return false;
    quoted = value.toUtf8();
    // Backslashes come first; the other way round, the backslash put before a quote would itself
    // be doubled.
    quoted.replace('\\', "\\\\");
    quoted.replace('"', "\\\"");
    return true;
}

bool FlickrPost::appendPart(const QByteArray& headers, const QByteArray& content)
{
    if (!m_valid || headers.contains(m_boundary) || content.contains(m_boundary)) {
        m_valid = false;
        return false;
    }
    // No line break follows the content here: the callers add it, together with what comes next.
    m_data += "--" + m_boundary + "\r\n" + headers + "\r\n\r\n";
    m_data += content;
    return true;
}

bool FlickrPost::appendFlickrFormDataWithAuth(const FlickrAuth& auth, const FlickrParameters& parameters, bool closeFormData)
{
    FlickrParameters signedParameters = parameters;
    if (!signedParameters.contains(QLatin1String(kFlickrAPIKeyParameter)))
        signedParameters.insert(QLatin1String(kFlickrAPIKeyParameter), auth.APIKey());
    if (auth.hasAuthToken())
        signedParameters.insert(QLatin1String(kFlickrAuthTokenParameter), auth.authToken());
    // The signature comes last because it must cover the key and the token added above.
    signedParameters.insert(QLatin1String(kFlickrSignatureParameter), auth.signatureForCall(signedParameters));

    for (auto it = signedParameters.cbegin(); it != signedParameters.cend(); ++it) {
        QByteArray name;
        if (!quotedHeaderValue(it.key(), name) || !appendPart("Content-Disposition: form-data; name=\"" + name + "\"", it.value().toUtf8())) {
            m_valid = false;
            return false;
        }
        m_data += "\r\n";
    }
    // Each part above ended with a line break, so the closing delimiter, or the photo part that
    // follows instead, starts on its own line.
    if (closeFormData)
        m_data += "--" + m_boundary + "--";
    return m_valid;
}

bool FlickrPost::appendFlickrPhotoData(const QByteArray& photoData, const QString& filename)
{
    // Only the last path component is sent, so "/home/a/b.jpg" goes out as "b.jpg".
    QByteArray quotedName;
    if (!quotedHeaderValue(QFileInfo(filename).fileName(), quotedName)) {
        m_valid = false;
        return false;
    }
    const QByteArray headers = "Content-Disposition: form-data; name=\"photo\"; filename=\"" + quotedName + "\"\r\nContent-Type: " +
                               contentTypeForPhoto(photoData, filename).toLatin1();
    if (!appendPart(headers, photoData))
        return false;
    m_data += "\r\n--" + m_boundary + "--";
    return true;
}
