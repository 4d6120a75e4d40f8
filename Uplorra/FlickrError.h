#pragma once
// A failure of the photo-sharing client as its delegate hears of it: a domain, a code and, when
// there is one, a readable description.
#include <QString>
#include <optional>

// Failures of the connection itself, coded as QNetworkReply::NetworkError or one of the codes below.
inline constexpr const char* kFlickrConnectionErrorDomain = "FlickrConnectionErrorDomain";
// A reply that is not a well-formed XML document of the service.
inline constexpr const char* kFlickrReplyErrorDomain = "FlickrReplyErrorDomain";

enum FlickrConnectionErrorCode {
    kFlickrTimedOutCode = 10001,
    kFlickrReplyTooLargeCode = 10002,
    kFlickrRedirectRefusedCode = 10003,
};

struct FlickrError {
    QString domain;
    int code = 0;
    std::optional<QString> localizedDescription;

    bool isServiceError(int serviceCode) const;
    // "domain code: description", for log lines.
    QString toString() const;
};
