#pragma once
// A stand-in for the photo-sharing service on 127.0.0.1: it records every request byte for byte,
// checks its signature with the shared secret, and answers with canned XML replies chosen by the
// request's method (or "flickr.upload" on the upload endpoint).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

#include "FlickrAuth.h"

class QTcpSocket;

namespace uplorratest {

struct RecordedRequest {
    QByteArray raw;
    QByteArray verb;
    QByteArray target;  // as on the request line
    QByteArray path;    // without the query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    FlickrParameters parameters;  // the decoded query or form fields (not the photo)
    QByteArray photo;
    QByteArray photoHeaders;
    bool signatureValid = false;

    QString method() const;
};

struct CannedReply {
    CannedReply() = default;
    CannedReply(int status, const QByteArray& body, bool answer = true, bool declareLength = true, const QByteArray& extraHeaders = {})
        : status(status), body(body), answer(answer), declareLength(declareLength), extraHeaders(extraHeaders)
    {
    }

    int status = 200;
    QByteArray body;
    bool answer = true;          // false: read the request and never answer
    bool declareLength = true;   // false: the body ends when the connection closes
    QByteArray extraHeaders;     // whole header lines, each ending in CRLF
};

class FlickrTestServer : public QObject {
public:
    explicit FlickrTestServer(const QString& sharedSecret);

    QUrl baseAddress() const;
    // Answers requests for `method` ("flickr.upload" for the upload endpoint) with `reply`;
    // anything without an answer gets an error reply with code 112 (method not found).
    void setReply(const QString& method, const CannedReply& reply);
    void setReply(const QString& method, const QByteArray& xml) { setReply(method, CannedReply{200, xml}); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QStringList methods() const;

    static QByteArray okReply(const QByteArray& inner);
    static QByteArray errorReply(int code, const QByteArray& message);

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);
    bool checkSignature(const FlickrParameters& parameters) const;

    QString m_sharedSecret;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QString, CannedReply> m_replies;
    QList<RecordedRequest> m_requests;
    // Last, so that it goes (with its sockets, whose handlers use the members above) first.
    QTcpServer m_server;
};

}  // namespace uplorratest
