#pragma once
// Open and save panels behind an interface, so controllers are tested with a double. A folder whose
// extension is one of the allowed file types is a package (a preset package, say) and is chosen as
// one item, never entered. Return codes: 1 when the user chose, 0 on Cancel.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace appkit {

struct OpenPanelOptions {
    QString title;
    QString prompt;                  // the title of the choose button; empty for the default
    QString directory;               // where the panel opens; empty for the last one
    QStringList allowedFileTypes;    // extensions without the dot, any case; empty allows all
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
};

struct SavePanelOptions {
    QString title;
    QString prompt;
    QString directory;
    QString nameFieldString;         // the proposed name
    QStringList allowedFileTypes;    // the first is added to a name without an allowed extension
    bool extensionHidden = false;    // the name field shows the name without its extension
};

struct PanelResult {
    int returnCode = 0;
    QStringList paths;               // absolute paths of the chosen items
    bool extensionHidden = false;    // save panels: whether the chosen name hides its extension
};

class FilePanelPresenter {
public:
    using DidEnd = std::function<void(const PanelResult& result)>;

    virtual ~FilePanelPresenter();

    // Shows the panel (a sheet on `window` when given) and calls `didEnd` once.
    virtual void beginOpenPanel(const OpenPanelOptions& options, QWidget* window, DidEnd didEnd) = 0;
    virtual void beginSavePanel(const SavePanelOptions& options, QWidget* window, DidEnd didEnd) = 0;

    // True when `path` is a folder whose extension is one of `fileTypes`.
    static bool isPackage(const QString& path, const QStringList& fileTypes);
    // Whether an open panel with these options may answer `path`.
    static bool acceptsPath(const QString& path, const OpenPanelOptions& options);
    // The path a save panel answers for the name typed in `directory`: the first allowed type is
    // added when the name does not already end in one of them.
    static QString savePath(const QString& directory, const QString& typedName, const SavePanelOptions& options);
    // What the name field shows for a proposed name.
    static QString displayedName(const SavePanelOptions& options);

    static FilePanelPresenter& system();
    static FilePanelPresenter& shared();
    // nullptr restores system(). The presenter must outlive its installation.
    static void setShared(FilePanelPresenter* presenter);
};

}  // namespace appkit
