#pragma once
// The canvas delegate's informal protocol as the image view uses it: the three ways of handing it
// dropped files, asked in order. Every answer is optional: none means the delegate does not
// implement the method, so the view goes on to the next one.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class CGImageView;

class CanvasDelegate {
public:
    virtual ~CanvasDelegate() = default;
    // Several files at once, with the user info of the drop zone they were dropped on.
    virtual std::optional<bool> imageViewAcceptImageFiles(CGImageView&, const QStringList&, const QVariant&) { return {}; }
    // The first file, with the drop zone's user info.
    virtual std::optional<bool> imageViewAcceptImageFilenameUserInfo(CGImageView&, const QString&, const QVariant&)
    {
        return {};
    }
    // The first file only.
    virtual std::optional<bool> imageViewAcceptImageFilename(CGImageView&, const QString&) { return {}; }
};
