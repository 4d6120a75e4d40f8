#pragma once
// The host's renderings of the next pictures of an export, prepared ahead while the plug-in works on
// the current one: at most `ahead` are in flight, each on a thread of its own that ends with it (file
// reading and re-encoding, not the pixel work of the shared pool). Pictures are taken in index order;
// the destructor waits for those still being prepared.
#include <QByteArray>
#include <QVariantMap>
#include <future>
#include <map>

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

private:
    void startUpTo(unsigned last);

    ExportSource& m_source;
    const QVariantMap m_preset;
    const unsigned m_ahead;
    unsigned m_next = 0;  // the first index not started
    std::map<unsigned, std::future<Data>> m_inFlight;
};
