#pragma once
// The host's renderings of the next pictures of an export, prepared ahead while the plug-in works on
// the current one: at most `ahead` are in flight, each on a thread of its own that ends with it (file
// reading and re-encoding, not the pixel work of the shared pool). A JPEG handed over as the file's own
// bytes is also decoded ahead, for the preset's longer side, when the source does not decode its
// pictures itself: the plug-in then finds the picture begun (its rows may still be arriving). Pictures
// are taken in index order; one skipped, or all at a stop, stop decoding, and the destructor waits for
// those still being prepared.
#include <QByteArray>
#include <QVariantMap>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "PhotoPrefetch.h"

class ExportSource;

class ExportDataPrefetch {
public:
    // How many pictures an export prepares ahead of the one being written.
    static constexpr unsigned kAhead = 2;
    // The memory the pictures decoded ahead may hold until the plug-in lets go of them; a picture that
    // would need more is left to the plug-in to decode (one is always let through when none is held).
    static constexpr std::size_t kDecodedBytes = std::size_t(128) << 20;

    struct Data {
        QByteArray bytes;       // empty when the picture could not be rendered
        bool fileAsIs = false;  // the file's own bytes
        // The bytes' picture decoded for a longer side of at least `pictureLongSide` (rows may still be
        // arriving); none when it was not decoded ahead or could not begin.
        std::optional<PrefetchedPhoto> picture;
        int pictureLongSide = 0;
    };
    // Starts preparing the first pictures at once.
    ExportDataPrefetch(ExportSource& source, QVariantMap preset, unsigned ahead);
    ExportDataPrefetch(const ExportDataPrefetch&) = delete;
    ExportDataPrefetch& operator=(const ExportDataPrefetch&) = delete;
    ~ExportDataPrefetch();

    // Image `index`'s data, waiting for it if need be; the next ones are started meanwhile.
    Data take(unsigned index);
    // No more pictures are taken (the export was cancelled): decoding stops and nothing more starts.
    void stop();

private:
    struct InFlight {
        std::future<Data> data;  // ready once the bytes are and the picture's decoding has begun
        std::future<void> work;  // ready when the thread is done, decoding included
        std::shared_ptr<std::atomic<bool>> wanted;
    };
    void startUpTo(unsigned last);
    void drop(InFlight& inFlight);

    ExportSource& m_source;
    const QVariantMap m_preset;
    const unsigned m_ahead;
    const bool m_decodes;   // whether pictures handed over as the file's bytes are decoded here
    const int m_longSide;   // the preset's limit on the longer side (0: none)
    const std::shared_ptr<std::atomic<std::size_t>> m_decodedBytes;  // held by pictures decoded ahead
    unsigned m_next = 0;    // the first index not started
    bool m_stopped = false;
    std::map<unsigned, InFlight> m_inFlight;
    std::vector<InFlight> m_finishing;  // handed over, still decoding
};
