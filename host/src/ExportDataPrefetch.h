#pragma once
// The host's renderings of the next pictures of an export, prepared ahead while the plug-in works on
// the current one: at most `ahead` are in flight, each a job of the thread pool's blocking lane (file
// reading and re-encoding, not the pixel work of the pool's workers). Pictures are taken in index order;
// the destructor waits for those still being prepared. Decoding ahead is the PhotoPrefetcher's.
#include <QByteArray>
#include <QVariantMap>
#include <atomic>
#include <map>
#include <memory>

#include "foundation/ThreadPool.h"

class ExportSource;

class ExportDataPrefetch {
public:
    // How many pictures an export prepares ahead of the one being written.
    static constexpr unsigned kAhead = 2;

    struct Data {
        QByteArray bytes;       // empty when the picture could not be rendered
        bool fileAsIs = false;  // the file's own bytes
    };
    // Starts preparing the first pictures at once.
    ExportDataPrefetch(ExportSource& source, QVariantMap preset, unsigned ahead);
    ExportDataPrefetch(const ExportDataPrefetch&) = delete;
    ExportDataPrefetch& operator=(const ExportDataPrefetch&) = delete;
    ~ExportDataPrefetch();

    // Image `index`'s data, waiting for it if need be; the next ones are started meanwhile.
    Data take(unsigned index);
    // No more pictures are taken (the export was cancelled): nothing more starts.
    void stop();

private:
    struct Prepared {
        Data data;
        std::atomic<bool> wanted{true};  // false: skipped or stopped before its job began
    };
    struct InFlight {
        std::shared_ptr<Prepared> prepared;
        foundation::ThreadPool::Pending job;
    };
    void startUpTo(unsigned last);

    ExportSource& m_source;
    const QVariantMap m_preset;
    const unsigned m_ahead;
    unsigned m_next = 0;  // the first index not started
    bool m_stopped = false;
    std::map<unsigned, InFlight> m_inFlight;
};
