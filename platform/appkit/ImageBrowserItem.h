#pragma once
// What an image browser shows for one item: a unique id, a representation (an image file's path or
// an image in memory), a title and a version that changes whenever the picture does (so the
// browser makes its thumbnail again). Model objects implement it without widgets.
#include <QImage>
#include <QString>

namespace appkit {

class ImageBrowserItem {
public:
    virtual ~ImageBrowserItem();

    virtual QString imageUID() const = 0;
    // The path of the image file; empty when the item gives its picture as an image.
    virtual QString imageRepresentationPath() const { return {}; }
    virtual QImage imageRepresentationImage() const { return {}; }
    virtual QString imageTitle() const { return {}; }
    virtual quint64 imageVersion() const { return 0; }
};

}  // namespace appkit
