#pragma once
// What a request tells its owner (the service client). Both messages are optional: the defaults
// do nothing.
class FlickrRequest;
class FlickrXMLNode;
struct FlickrError;

class FlickrRequestDelegate {
public:
    virtual ~FlickrRequestDelegate() = default;
    // The reply document of a call whose "stat" is "ok".
    virtual void flickrRequestDidFinishLoading(FlickrRequest* request, const FlickrXMLNode& document) {}
    // A connection failure, a time-out, a reply that is not the service's XML, or the service's error.
    virtual void flickrRequestDidFailWithError(FlickrRequest* request, const FlickrError& error) {}
};
