/*
 * Shows open and save dialogs without blocking and delivers one result through a callback. Each
 * begin call sets up a dialog, connects its signals and opens it; the answer is worked out when it
 * finishes. The static helpers hold the rules for packages, acceptable paths and names, apart from
 * the dialogs. Callers reach the presenter through shared(), which falls back to the Qt one when
 * none is installed.
 */
#include "appkit/widgets/FilePanelPresenter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <atomic>
#include <memory>

namespace appkit {

namespace {

bool hasTypeExtension(const QString& name, const QStringList& fileTypes)
{
    // suffix() is the part after the last dot, so "a.tar.gz" is matched as "gz". A name without a
    // suffix does not match, nor does any name when the type list is empty.
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty())
        return false;
    for (const QString& type : fileTypes)
        if (suffix.compare(type, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList nameFilters(const QStringList& fileTypes)
{
    if (fileTypes.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& type : fileTypes)
        patterns << QStringLiteral("*.") + type;
    // All types share one filter entry: png and jpg give "*.png *.jpg".
    return {patterns.join(QLatin1Char(' '))};
}

QFileDialog* makeDialog(const QString& title, const QString& prompt, const QString& directory, QWidget* window)
{
    auto* dialog = new QFileDialog(window, title, directory);
    // Qt's own dialog, so packages can be caught before they are entered and tests run headless.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog deletes itself, so callers must not. The deletion is deferred, which lets the
    // finished handler still read the selection.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (!prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, prompt);
    return dialog;
}

// Calls `didEnd` once, whichever way the dialog ends.
std::function<void(const PanelResult&)> once(FilePanelPresenter::DidEnd didEnd)
{
    // The returned function is copied into several handlers, so the copies share one flag. It is
    // set before the call, so a didEnd that makes the dialog end cannot run twice.
    auto called = std::make_shared<bool>(false);
    return [called, didEnd = std::move(didEnd)](const PanelResult& result) {
        if (*called)
            return;
        *called = true;
        if (didEnd)
            didEnd(result);
    };
}

class SystemFilePanelPresenter : public FilePanelPresenter {
public:
    void beginOpenPanel(const OpenPanelOptions& options, QWidget* window, DidEnd didEnd) override
    {
        QFileDialog* dialog = makeDialog(options.title, options.prompt, options.directory, window);
        // A panel for folders alone takes a single one, whatever allowsMultipleSelection says.
        const bool onlyFolders = options.canChooseDirectories && !options.canChooseFiles;
        dialog->setFileMode(onlyFolders ? QFileDialog::Directory
                            : options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
        dialog->setNameFilters(nameFilters(options.allowedFileTypes));
        auto finish = once(std::move(didEnd));
        // Entering a package chooses it instead.
        QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [dialog, options, finish](const QString& folder) {
            if (options.canChooseFiles && isPackage(folder, options.allowedFileTypes)) {
                // The result goes out before close(), because closing emits finished with a
                // rejected code, which the shared flag then ignores. In the other order the choice
                // would be reported as a cancel.
                finish({1, {QDir(folder).absolutePath()}, false});
                dialog->close();
            }
        });
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, options, finish](int code) {
            PanelResult result;
            if (code == QDialog::Accepted) {
                // Accepted paths are still checked against the options; if none remain, the result
                // is the same as a cancel.
                for (const QString& path : dialog->selectedFiles())
                    if (acceptsPath(path, options))
                        result.paths << path;
                result.returnCode = result.paths.isEmpty() ? 0 : 1;
            }
            finish(result);
        });
        dialog->open();
    }

    void beginSavePanel(const SavePanelOptions& options, QWidget* window, DidEnd didEnd) override
    {
        QFileDialog* dialog = makeDialog(options.title, options.prompt, options.directory, window);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilters(nameFilters(options.allowedFileTypes));
        dialog->selectFile(displayedName(options));
        auto finish = once(std::move(didEnd));
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, options, finish](int code) {
            PanelResult result;
            const QStringList chosen = dialog->selectedFiles();
            if (code == QDialog::Accepted && !chosen.isEmpty()) {
                const QFileInfo info(chosen.first());
                result.returnCode = 1;
                result.paths << savePath(info.absolutePath(), info.fileName(), options);
                result.extensionHidden = options.extensionHidden;
            }
            finish(result);
        });
        dialog->open();
    }
};

std::atomic<FilePanelPresenter*> g_shared{nullptr};

}  // namespace

FilePanelPresenter::~FilePanelPresenter() = default;

bool FilePanelPresenter::isPackage(const QString& path, const QStringList& fileTypes)
{
    return QFileInfo(path).isDir() && hasTypeExtension(path, fileTypes);
}

bool FilePanelPresenter::acceptsPath(const QString& path, const OpenPanelOptions& options)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // A plain folder depends on canChooseDirectories alone; the type list does not apply to it. A
    // package goes on to the file tests below, so it needs canChooseFiles.
    if (info.isDir() && !isPackage(path, options.allowedFileTypes))
        return options.canChooseDirectories;
    if (!options.canChooseFiles)
        return false;
    return options.allowedFileTypes.isEmpty() || hasTypeExtension(path, options.allowedFileTypes);
}

QString FilePanelPresenter::savePath(const QString& directory, const QString& typedName, const SavePanelOptions& options)
{
    QString name = typedName;
    // With types png and jpg, "photo" becomes "photo.png" and "photo.v2" becomes "photo.v2.png",
    // while "photo.JPG" stays as typed.
    if (!options.allowedFileTypes.isEmpty() && !hasTypeExtension(name, options.allowedFileTypes))
        name += QLatin1Char('.') + options.allowedFileTypes.first();
    return QDir(directory).absoluteFilePath(name);
}

QString FilePanelPresenter::displayedName(const SavePanelOptions& options)
{
    // An extension is hidden only if it is an allowed type, and then just the last one: with png
    // allowed, "a.b.png" shows as "a.b".
    if (options.extensionHidden && hasTypeExtension(options.nameFieldString, options.allowedFileTypes))
        return QFileInfo(options.nameFieldString).completeBaseName();
    return options.nameFieldString;
}

FilePanelPresenter& FilePanelPresenter::system()
{
    static SystemFilePanelPresenter presenter;
    return presenter;
}

FilePanelPresenter& FilePanelPresenter::shared()
{
    // Loaded once, so the test and the use see the same pointer even if setShared runs in between.
    FilePanelPresenter* presenter = g_shared.load();
    return presenter ? *presenter : system();
}

void FilePanelPresenter::setShared(FilePanelPresenter* presenter)
{
    g_shared.store(presenter);
}

}  // namespace appkit
