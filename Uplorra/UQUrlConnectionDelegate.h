#pragma once
// What a UQUrlConnection tells its delegate; every message is optional.
#include <QByteArray>

class UQUrlConnection;
struct FlickrError;

class UQUrlConnectionDelegate {
public:
    virtual ~UQUrlConnectionDelegate() = default;
    // The connection is open and the response is arriving.
    virtual void uqconnectionDidReceiveResponse(UQUrlConnection* connection) {}
    virtual void uqconnectionDidReceiveData(UQUrlConnection* connection, const QByteArray& data) {}
    virtual void uqconnectionDidFailWithError(UQUrlConnection* connection, const FlickrError& error) {}
    virtual void uqconnectionDidFinishLoading(UQUrlConnection* connection) {}
};
