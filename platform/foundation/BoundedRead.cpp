#include "foundation/BoundedRead.h"

#include <algorithm>

namespace foundation {

QByteArray readAtMost(QIODevice& device, qint64 limit)
{
    QByteArray data;
    if (limit <= 0)
        return data;
    // A file says how much is left: room for that and one byte more, to see its end in one more read.
    if (!device.isSequential()) {
        const qint64 left = device.size() - device.pos();
        if (left > 0)
            data.reserve(qsizetype(std::min(limit, left + 1)));
    }
    constexpr qint64 kChunk = 64 * 1024;
    while (data.size() < limit) {
        const qint64 room = data.capacity() - data.size();
        const qint64 want = std::min(limit - qint64(data.size()), room > 0 ? room : kChunk);
        const qsizetype before = data.size();
        data.resize(before + qsizetype(want));
        const qint64 got = device.read(data.data() + before, want);
        data.resize(before + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    return data;
}

}  // namespace foundation
