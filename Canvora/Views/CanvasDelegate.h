#pragma once
// The canvas delegate's informal protocol: everything document-specific the canvas and the image
// view ask of the editor that owns them at the moment. Every method is optional, and the view asks
// before every use whether the delegate answers it: a method returning an optional answers none,
// and one returning bool answers false, when the delegate does not implement it, so the view goes
// on with its default (the next method of a cascade, its own canvas menu, no selection change).
// Points are in image coordinates (pixels of the full-size document, y up).
#include "CanvasContextMenu.h"
#include "foundation/Geometry.h"
#include "foundation/Menu.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class CGImageView;
class SelectionObject;
namespace appkit {
struct InputEvent;
}
namespace foundation {
class MenuTarget;
}
namespace gfx {
class Context;
}

class CanvasDelegate {
public:
    virtual ~CanvasDelegate() = default;

    // Draws the whole document scaled into `rect` (the image layer's bounds: the document size
    // times the content step, origin 0, 0) of the image layer's context. False: not implemented,
    // and the image layer stays empty.
    virtual bool imageViewDrawRect(CGImageView&, const foundation::Rect&, gfx::Context&) { return false; }
    // The object to select under a point, or a null pointer for "nothing there".
    virtual std::optional<SelectionObject*> imageViewObjectAtPoint(CGImageView&, const foundation::Point&,
                                                                   const appkit::InputEvent&)
    {
        return {};
    }
    // A second press on the selected object, after the press has been handled. The answer is not used.
    virtual std::optional<bool> imageViewDoubleClickEvent(CGImageView&, const appkit::InputEvent&, SelectionObject*)
    {
        return {};
    }
    // A release at the very point of the press on the selected object. The answer is not used.
    virtual std::optional<bool> imageViewClickEvent(CGImageView&, const appkit::InputEvent&, SelectionObject*)
    {
        return {};
    }
    // A key the marker did not use, with the selected object or none. False: not implemented.
    virtual bool imageViewKeyDownEvent(CGImageView&, const appkit::InputEvent&, SelectionObject*) { return false; }
    // A delete key with the selected object or none: true deselects it.
    virtual std::optional<bool> imageViewShouldDeleteObject(CGImageView&, SelectionObject*, const appkit::InputEvent&)
    {
        return {};
    }
    // The context menu for the selected object (or none selected), used as it comes back.
    virtual std::optional<CanvasContextMenu> imageViewMenuForSelectedObject(CGImageView&, SelectionObject*) { return {}; }
    // The context menu for an event, asked when the previous method is not implemented.
    virtual std::optional<CanvasContextMenu> imageViewMenuForEvent(CGImageView&, const appkit::InputEvent&) { return {}; }
    // The canvas menu just rebuilt, for the delegate to add its items. False: not implemented.
    virtual bool imageViewUpdateCanvasMenu(CGImageView&, foundation::Menu&) { return false; }

    // Several files at once, with the user info of the drop zone they were dropped on.
    virtual std::optional<bool> imageViewAcceptImageFiles(CGImageView&, const QStringList&, const QVariant&) { return {}; }
    // The first file, with the drop zone's user info.
    virtual std::optional<bool> imageViewAcceptImageFilenameUserInfo(CGImageView&, const QString&, const QVariant&)
    {
        return {};
    }
    // The first file only.
    virtual std::optional<bool> imageViewAcceptImageFilename(CGImageView&, const QString&) { return {}; }
    // The canvas's picture dragged out onto a folder: the names of the files written there.
    virtual std::optional<QStringList> imageViewPerformDropAtDestination(CGImageView&, const QString&) { return {}; }
};
