#pragma once
// Records what a request tells its delegate, and can chain a call from within a delivery.
#include <QList>
#include <functional>

#include "FlickrError.h"
#include "FlickrRequestDelegate.h"
#include "FlickrXMLNode.h"

namespace uplorratest {

struct RecordingRequestDelegate : FlickrRequestDelegate {
    void flickrRequestDidFinishLoading(FlickrRequest* request, const FlickrXMLNode& document) override
    {
        documents.append(document);
        if (onFinish)
            onFinish(request, document);
    }
    void flickrRequestDidFailWithError(FlickrRequest* request, const FlickrError& error) override { errors.append(error); }
    qsizetype outcomes() const { return documents.size() + errors.size(); }

    QList<FlickrXMLNode> documents;
    QList<FlickrError> errors;
    std::function<void(FlickrRequest*, const FlickrXMLNode&)> onFinish;
};

}  // namespace uplorratest
