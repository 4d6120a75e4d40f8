/*
 * Runs a small HTTP server inside the test process, driven by Qt's event loop. Bytes from each
 * socket collect in a buffer of their own until a whole request is there; it is then split into
 * path, headers and parameters, its signature is checked, and it is recorded and answered. Replies
 * are looked up by method name when the request arrives, so a test has to register them before its
 * client sends. A wrong signature is only noted in the record and does not change the reply.
 */
#include "FlickrTestServer.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <algorithm>

#include "MD5Hash.h"

namespace uplorratest {

namespace {

// Splits before decoding, so an encoded & or = inside a value cannot break a pair apart. Pairs
// without = are skipped: a=1&flag&b=x%20y yields a as "1" and b as "x y". A plus sign stays a plus
// sign.
FlickrParameters parseQuery(const QByteArray& query)
{
    FlickrParameters parameters;
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        parameters.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return parameters;
}

// Drops each escaping backslash and keeps the character after it, so a\"b becomes a"b. A lone
// backslash at the very end is kept.
QByteArray unescapeQuoted(QByteArray value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

void parseMultipart(RecordedRequest& request)
{
    const QByteArray contentType = request.headers.value("content-type");
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return;
    // The 9 is the length of "boundary=". A boundary of XY appears in the body as --XY, and as
    // --XY-- after the last part.
    const QByteArray delimiter = "--" + contentType.mid(at + 9);
    const QByteArray& body = request.body;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype partStart = position + delimiter.size();
        if (body.mid(partStart, 2) == "--")
            break;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", partStart);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd);
        // Both searches are checked before either position is used, so a truncated part ends the
        // parsing and the parts already read are kept.
        if (headersEnd < 0 || next < 0)
            break;
        const QByteArray headers = body.mid(partStart + 2, headersEnd - partStart - 2);
        // The content stops before the CRLF that belongs to the next delimiter. With headersEnd at
        // 50 and next at 60, it is the 6 bytes from 54 to 59.
        const QByteArray content = body.mid(headersEnd + 4, next - headersEnd - 4);
        // The leading "; " keeps the pattern from matching inside filename="...", which also
        // contains name=.
        static const QRegularExpression nameField(QStringLiteral("; name=\"((?:[^\"\\\\]|\\\\.)*)\""));
        const auto match = nameField.match(QString::fromUtf8(headers));
        const QByteArray name = unescapeQuoted(match.captured(1).toUtf8());
        if (name == "photo") {
            request.photo = content;
            request.photoHeaders = headers;
        } else {
            request.parameters.insert(QString::fromUtf8(name), QString::fromUtf8(content));
        }
        // Skips the CRLF so that position is again at the start of a delimiter, as the loop
        // expects.
        position = next + 2;
    }
}

}  // namespace

// Uploads are recognised by their path, before the parameters are consulted. The result is also
// the key under which answer() looks up the reply.
QString RecordedRequest::method() const
{
    if (path.endsWith("/services/upload/"))
        return QStringLiteral("flickr.upload");
    return parameters.value(QStringLiteral("method"));
}

FlickrTestServer::FlickrTestServer(const QString& sharedSecret) : m_sharedSecret(sharedSecret)
{
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    // baseAddress() reports the port actually chosen.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                // Deletion is deferred because the socket is still emitting the signal that runs
                // this handler.
                socket->deleteLater();
            });
        }
    });
}

QUrl FlickrTestServer::baseAddress() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FlickrTestServer::setReply(const QString& method, const CannedReply& reply)
{
    m_replies.insert(method, reply);
}

QStringList FlickrTestServer::methods() const
{
    QStringList names;
    for (const RecordedRequest& request : m_requests)
        names << request.method();
    return names;
}

QByteArray FlickrTestServer::okReply(const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">\n" + inner + "\n</rsp>\n";
}

// The message is inserted as it stands, so it must already be fit for a quoted XML attribute.
QByteArray FlickrTestServer::errorReply(int code, const QByteArray& message)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"fail\">\n\t<err code=\"" + QByteArray::number(code) + "\" msg=\"" +
           message + "\" />\n</rsp>\n";
}

// Hashes the secret followed by each name and value in order, leaving out the signature itself.
// With secret S, b=2 and a=1, the hashed text is Sa1b2.
bool FlickrTestServer::checkSignature(const FlickrParameters& parameters) const
{
    QStringList names = parameters.keys();
    names.removeAll(QStringLiteral("api_sig"));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString text = m_sharedSecret;
    for (const QString& name : names)
        text += name + parameters.value(name);
    return parameters.value(QStringLiteral("api_sig")) == md5HexHash(text);
}

// May run several times for one request, since TCP delivers it in arbitrary pieces. Each early
// return leaves the bytes in the buffer for the next call.
void FlickrTestServer::readFrom(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.verb = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's CRLF pair. With headerEnd at 100 and a length of 20, the request
    // is complete at 124 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.raw = buffer.left(headerEnd + 4 + length);
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, request.raw.size());

    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    if (question >= 0)
        request.parameters = parseQuery(request.target.mid(question + 1));
    if (request.verb == "POST")
        parseMultipart(request);
    // Has to follow both parsing steps, which fill the parameters. The photo is kept apart from
    // them and so is not part of the signed text.
    request.signatureValid = checkSignature(request.parameters);
    // Recorded before answering, so requests that get no reply are listed too.
    m_requests.append(request);
    answer(socket, request);
}

void FlickrTestServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    const CannedReply reply = m_replies.value(request.method(), CannedReply{200, errorReply(112, "Method not found")});
    if (!reply.answer)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\nContent-Type: text/xml; charset=utf-8\r\n";
    if (reply.declareLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += reply.extraHeaders + "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    // Closes only after the pending bytes have been written, so the reply is not cut short.
    socket->disconnectFromHost();
}

}  // namespace uplorratest
