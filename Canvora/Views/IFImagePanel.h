#pragma once
// The frames-and-textures table panel of the content image library: the items of the content
// folder's "Frames/Frames.plist" and "Textures/Textures.plist", one list or the other in a table
// chosen by a two-segment control (segment 0 frames), through an array controller whose selection
// follows the table's. The first selected row's file is dragged out as a file.
//
// Items are the library's own (`IFImageObject`, read by `IFImageBrowser::appendImagesWithContentsOfFile`),
// so a relative "Filename" resolves inside the content folder only. An item whose file has gone
// keeps its row and drags nothing.
#include "IFImageObject.h"

#include "appkit/ArrayController.h"
#include "appkit/widgets/SegmentedControl.h"

#include <QObject>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <vector>

class QMimeData;

class IFImagePanel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFramesList = "Frames/Frames.plist";
    static constexpr const char* kTexturesList = "Textures/Textures.plist";
    enum Segment { FramesSegment = 0, TexturesSegment = 1 };

    explicit IFImagePanel(QObject* parent = nullptr);
    ~IFImagePanel() override;

    // Reads both lists from the content folder, builds the view (once) and shows the frames.
    void awakeFromNib();

    // The panel: the segment control above the table. Owned by the panel until given a parent.
    QWidget* view() const { return m_view.data(); }
    QTableView* tableView() const { return m_table.data(); }
    appkit::SegmentedControl* segmentControl() const { return m_segments.data(); }

    const std::vector<std::unique_ptr<IFImageObject>>& frames() const { return m_frames; }
    const std::vector<std::unique_ptr<IFImageObject>>& textures() const { return m_textures; }
    // The controller of the list shown; the table shows its arranged objects.
    appkit::ArrayController& imageArrayController() { return m_imageArrayController; }
    int shownSegment() const { return m_shownSegment; }

    // Shows the frames for segment 0, the textures for any other.
    void imageTypeChanged(int segment);
    // The segment control's action.
    Q_INVOKABLE void segmentChanged(QObject* sender);

    // The file of the first selected row (the lowest index), while it exists; empty otherwise.
    QString selectedImageFilename() const;
    // Puts that file on a drag's data with the file-names type; false (nothing written) without one.
    bool writeSelectionToPasteboard(QMimeData& data) const;

private:
    class TableModel;
    void showList(int segment);
    void selectionFromTable();

    std::vector<std::unique_ptr<IFImageObject>> m_frames;
    std::vector<std::unique_ptr<IFImageObject>> m_textures;
    appkit::ArrayController m_imageArrayController;
    int m_shownSegment = FramesSegment;
    QPointer<QWidget> m_view;
    QPointer<QTableView> m_table;
    QPointer<appkit::SegmentedControl> m_segments;
    TableModel* m_model = nullptr;
    bool m_syncingSelection = false;
};
