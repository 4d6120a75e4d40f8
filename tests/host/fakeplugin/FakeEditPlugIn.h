#pragma once
// A stand-in edit plug-in that drives every call of the host's edit interface the way the real plug-in's
// session does: editable versions from a worker thread, files handed back for import or written in
// place, import reports counted down under a lock, keywords, deletions and the end of the session.
// ORVELLE_FAKE_EDIT picks the road: "import" (default), "inplace", "cancel", "nowindow", "idle" (a
// window and nothing more).
#include <QMutex>
#include <QStringList>
#include <memory>
#include <thread>

#include "ApertureEditPlugIn.h"

class ApertureEditManager;
class QWidget;

class FakeEditPlugIn : public ApertureEditPlugIn {
public:
    explicit FakeEditPlugIn(ApertureEditManager* editManager);
    ~FakeEditPlugIn() override;
    QWidget* editWindow() override;
    void beginEditSession() override;
    void editManagerDidImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                         const QString& versionUniqueID) override;
    void editManagerDidNotImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                            const QString& error) override;

private:
    void saveOnWorker();
    void workerDone();
    void finish(bool cancel);

    ApertureEditManager* m_editManager;
    QString m_mode;
    std::unique_ptr<QWidget> m_window;
    std::thread m_worker;
    QStringList m_selection;
    QStringList m_deleteIds;
    QString m_temporaryFolder;

    QMutex m_importLock;  // the counter and flags the worker and the host's reports share
    int m_pendingImports = 0;
    bool m_didImport = false;
    bool m_deactivateOnLastImport = false;
};
