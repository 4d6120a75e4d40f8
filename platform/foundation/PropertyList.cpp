/*
 * Converts between QVariant trees and libplist node trees, and keeps input that is too large, too
 * deep or cyclic away from the parser. Reading passes through a size limit, a structure check
 * chosen by form, libplist's parser and then toVariant(), which copies the values so that the node
 * tree can be freed. Writing runs the other way: toNode() builds a tree, libplist renders it as
 * XML, and the file is replaced atomically. The conversion steps hand back an error text instead
 * of logging it; on reading, reported() passes that text to the caller or to the log.
 */
#include "foundation/PropertyList.h"

#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "foundation/BoundedRead.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace foundation {

namespace {

// Property-list dates count seconds from this moment.
const QDateTime& referenceDate()
{
    // Fixed to UTC so that stored seconds mean the same moment whatever the local time zone. The
    // static is built once, on first use.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

// Frees a node together with its children, so only a root that has no parent may be held by a
// PlistPtr.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// ---- Structure checks made before libplist sees the bytes: its parsers recurse without a limit.

bool startsWith(const QByteArray& data, qsizetype at, const char* text)
{
    const qsizetype length = qsizetype(std::strlen(text));
    // The length test must come first: it keeps memcmp() from reading past the end of the data.
    return at + length <= data.size() && std::memcmp(data.constData() + at, text, size_t(length)) == 0;
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

// Nesting of <dict> and <array> elements; false when it goes past the limit.
bool xmlNestingWithinLimit(const QByteArray& data)
{
    int depth = 0;
    qsizetype at = 0;
    for (;;) {
        at = data.indexOf('<', at);
        if (at < 0)
            return true;
        // An unterminated construct moves `at` to the end of the data, where the next search for
        // '<' finds nothing and the scan stops.
        const auto skipPast = [&](const char* end) {
            const qsizetype found = data.indexOf(end, at);
            at = found < 0 ? data.size() : found + qsizetype(std::strlen(end));
        };
        // Comments and CDATA are skipped whole so that a "<dict>" inside them is not counted. Both
        // must be tested before the plain "<!" case, which shares their first characters and would
        // stop at the first '>'.
        if (startsWith(data, at, "<!--")) {
            skipPast("-->");
        } else if (startsWith(data, at, "<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith(data, at, "<?")) {
            skipPast("?>");
        } else if (startsWith(data, at, "<!")) {
            skipPast(">");
        } else {
            const bool closing = startsWith(data, at, "</");
            qsizetype nameEnd = at + (closing ? 2 : 1);
            const qsizetype nameStart = nameEnd;
            // The whole name is taken before comparing, so an element such as <dictionary> does
            // not count as a <dict>.
            while (nameEnd < data.size() && isNameCharacter(data[nameEnd]))
                ++nameEnd;
            const QByteArray name = data.mid(nameStart, nameEnd - nameStart);
            const qsizetype tagEnd = data.indexOf('>', nameEnd);
            if (tagEnd < 0)
                return true;  // malformed; the parser reports it
            // A self-closing <dict/> or <array/> has no closing tag to bring the depth down again,
            // so it must not raise it.
            const bool selfClosing = tagEnd > 0 && data[tagEnd - 1] == '/';
            if (name == "dict" || name == "array") {
                if (closing)
                    --depth;
                else if (!selfClosing && ++depth > kPropertyListMaximumDepth)
                    return false;
            }
            at = tagEnd + 1;
        }
    }
}

// Reads the binary form's tables without building anything, and checks that every reference stays
// in range, that no object contains itself, and that depth and expanded size stay within the limits.
class BinaryStructureCheck {
public:
    explicit BinaryStructureCheck(const QByteArray& data) : m_data(data) {}

    // Empty when acceptable, otherwise why not.
    QString problem()
    {
        const qsizetype size = m_data.size();
        // Eight bytes of header and 32 of trailer are the least that can hold the fields read
        // below.
        if (size < 8 + 32)
            return QStringLiteral("too short");
        const qsizetype trailer = size - 32;
        m_offsetSize = quint8(m_data[trailer + 6]);
        m_refSize = quint8(m_data[trailer + 7]);
        const quint64 objectCount = readUInt(trailer + 8, 8);
        const quint64 top = readUInt(trailer + 16, 8);
        m_offsetTable = readUInt(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return QStringLiteral("bad trailer");
        // Bounding the count here also bounds the three vectors allocated below, each of which has
        // one entry per object.
        if (objectCount == 0 || top >= objectCount || objectCount > quint64(kPropertyListMaximumValueCount))
            return QStringLiteral("bad object count");
        // Dividing the room before the trailer by the entry size avoids the overflow that
        // multiplying the count could cause. With 100 bytes of room and 2-byte entries, at most 50
        // objects pass.
        if (m_offsetTable < 8 || m_offsetTable > quint64(trailer) || (quint64(trailer) - m_offsetTable) / m_offsetSize < objectCount)
            return QStringLiteral("bad offset table");
        m_objectCount = objectCount;
        m_state.assign(objectCount, Unvisited);
        m_depth.assign(objectCount, 0);
        m_count.assign(objectCount, 0);
        return visit(top);
    }

private:
    // Visiting marks the objects on the current path, so meeting one again means a cycle. Done
    // objects have their depth and count stored and are not walked again, however often they are
    // referenced.
    enum State : quint8 { Unvisited, Visiting, Done };

    // Reads a big-endian number, so the bytes 01 02 give 258. It checks no bounds: callers must
    // first make sure that the bytes lie within the data.
    quint64 readUInt(quint64 at, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(m_data[qsizetype(at) + i]);
        return value;
    }

    // The element count of the object at `offset` (its marker's low nibble, or an integer object
    // after it when that nibble is 0xF), and where the elements start.
    bool readCount(quint64 offset, quint64& count, quint64& at) const
    {
        count = quint8(m_data[qsizetype(offset)]) & 0xF;
        at = offset + 1;
        if (count != 0xF)
            return true;
        if (at >= m_offsetTable)
            return false;
        const quint8 countMarker = quint8(m_data[qsizetype(at)]);
        // For the bytes AF 10 14, the nibble F sends us to the marker 10, an integer of 1 << 0 = 1
        // byte, and the count is 0x14 = 20. The elements then start three bytes after `offset`.
        const int countBytes = 1 << (countMarker & 0xF);
        if ((countMarker >> 4) != 0x1 || countBytes > 8 || at + 1 + quint64(countBytes) > m_offsetTable)
            return false;
        count = readUInt(at + 1, countBytes);
        at += 1 + quint64(countBytes);
        return true;
    }

    // The references held by an object (empty for scalars); false when the object is malformed.
    bool children(quint64 object, std::vector<quint64>& out) const
    {
        out.clear();
        // The object number must be below m_objectCount, which problem() checks for the top object
        // and the loop below for each reference.
        const quint64 offset = readUInt(m_offsetTable + object * m_offsetSize, m_offsetSize);
        // Objects lie between the 8-byte header and the offset table; an offset outside that area
        // is refused.
        if (offset < 8 || offset >= m_offsetTable)
            return false;
        const int type = quint8(m_data[qsizetype(offset)]) >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        quint64 count = 0;
        quint64 at = 0;
        if (!readCount(offset, count, at))
            return false;
        // The references must fit in the file before the offset table (which also bounds the count).
        const quint64 room = (m_offsetTable - at) / m_refSize;
        // Testing `count` alone first keeps 2 * count from overflowing in the second test.
        if (count > room || (type == 0xD && 2 * count > room))
            return false;
        const quint64 references = type == 0xD ? 2 * count : count;
        out.reserve(references);
        for (quint64 i = 0; i < references; ++i) {
            const quint64 reference = readUInt(at + i * m_refSize, m_refSize);
            if (reference >= m_objectCount)
                return false;
            // A dictionary stores its key references first and then its values: with two entries,
            // references 0 and 1 are keys, 2 and 3 are values.
            if (type == 0xD && i < count && !isKeyString(reference))
                return false;
            out.push_back(reference);
        }
        return true;
    }

    // Dictionary keys must be strings without NUL characters: libplist aborts the process on a key
    // whose length disagrees with its C string.
    bool isKeyString(quint64 object) const
    {
        const quint64 offset = readUInt(m_offsetTable + object * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_offsetTable)
            return false;
        const int type = quint8(m_data[qsizetype(offset)]) >> 4;
        if (type != 0x5 && type != 0x6)
            return false;
        quint64 length = 0;
        quint64 at = 0;
        if (!readCount(offset, length, at))
            return false;
        // Type 0x6 counts two-byte units, so a NUL is a whole unit of zero; a single zero byte is
        // normal there, as in 00 41 for "A".
        const quint64 unitSize = type == 0x6 ? 2 : 1;
        if (length > (m_offsetTable - at) / unitSize)
            return false;
        for (quint64 i = 0; i < length; ++i) {
            const quint64 unit = readUInt(at + i * unitSize, int(unitSize));
            if (unit == 0)
                return false;
        }
        return true;
    }

    // Walks the object graph depth first with its own stack instead of recursion, so hostile
    // nesting cannot exhaust the thread's stack. An object is finished only after its children,
    // when its depth and expanded count can be computed from theirs.
    QString visit(quint64 top)
    {
        struct Frame {
            quint64 object;
            std::vector<quint64> children;
            size_t next = 0;
        };
        std::vector<Frame> stack;
        const auto enter = [&](quint64 object) -> QString {
            Frame frame{object, {}, 0};
            if (!children(object, frame.children))
                return QStringLiteral("bad object");
            m_state[object] = Visiting;
            stack.push_back(std::move(frame));
            // The extra frame leaves room for a scalar inside the deepest permitted container. A
            // container in that place is caught by the depth test below.
            if (stack.size() > size_t(kPropertyListMaximumDepth) + 1)
                return QStringLiteral("nested too deeply");
            return {};
        };
        if (QString problem = enter(top); !problem.isEmpty())
            return problem;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.children.size()) {
                const quint64 child = frame.children[frame.next++];
                if (m_state[child] == Visiting)
                    return QStringLiteral("an object contains itself");
                if (m_state[child] == Unvisited)
                    if (QString problem = enter(child); !problem.isEmpty())
                        return problem;
                // enter() may have reallocated the stack and left `frame` dangling, so the loop
                // must fetch it again before any further use.
                continue;
            }
            // All children known: this object's depth and expanded size follow from theirs.
            const bool container = !frame.children.empty() || isContainer(frame.object);
            quint32 depth = 0;
            quint64 count = 1;
            for (quint64 child : frame.children) {
                depth = std::max(depth, m_depth[child]);
                // A shared object is counted once per reference. If each array holds the next one
                // twice, a scalar counts 1, then 3, 7, 15 and so on; 21 such levels give 4194303,
                // just within the limit, and the 22nd is refused.
                count += m_count[child];
            }
            if (container)
                ++depth;
            // The stack height alone is not enough, because a finished object is not entered
            // again. If one of depth 200 is met later under 100 nested arrays, the stack stays
            // short but the depths add up past 256.
            if (depth > quint32(kPropertyListMaximumDepth))
                return QStringLiteral("nested too deeply");
            if (count > quint64(kPropertyListMaximumValueCount))
                return QStringLiteral("too many values");
            m_depth[frame.object] = depth;
            m_count[frame.object] = count;
            m_state[frame.object] = Done;
            stack.pop_back();
        }
        return {};
    }

    bool isContainer(quint64 object) const
    {
        const quint64 offset = readUInt(m_offsetTable + object * m_offsetSize, m_offsetSize);
        const int type = quint8(m_data[qsizetype(offset)]) >> 4;
        return type == 0xA || type == 0xC || type == 0xD;
    }

    // Refers to the caller's bytes without owning them, so the checker must not outlive them.
    const QByteArray& m_data;
    int m_offsetSize = 0;
    int m_refSize = 0;
    // Also serves as the end of the object area: object contents must stop before it.
    quint64 m_offsetTable = 0;
    quint64 m_objectCount = 0;
    std::vector<State> m_state;
    std::vector<quint32> m_depth;
    std::vector<quint64> m_count;
};

// ---- libplist nodes to values.

QVariant realValue(double value)
{
    // A value that single precision holds exactly was (or may as well have been) written from a float.
    if (std::isinf(value) || (std::fabs(value) <= double(FLT_MAX) && double(float(value)) == value))
        return QVariant(float(value));
    // NaN ends up here because its comparisons are false, and so does 0.1, which changes when
    // narrowed; 0.5 returned above as a float. The range test comes before the narrowing because
    // converting a finite double beyond float's range is undefined.
    return QVariant(value);
}

// `ok` must be true on entry and is only ever cleared, so one bad node anywhere makes readData()
// drop the whole result.
QVariant toVariant(plist_t node, int depth, bool& ok)
{
    if (depth > kPropertyListMaximumDepth) {
        ok = false;
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // A null value marks the end of the dictionary. Each key is a copy that must be freed
            // here, while the value still belongs to the dictionary.
            if (!value) {
                std::free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1, ok));
            std::free(key);
        }
        std::free(iterator);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(qsizetype(count));
        // The items stay owned by the array and must not be freed one by one.
        for (uint32_t i = 0; i < count; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1, ok));
        return list;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return realValue(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // The seconds are widened before multiplying, since a 32-bit product would overflow after
        // about 25 days. Anything finer than a millisecond is cut off.
        return referenceDate().addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
    }
    case PLIST_UID: {
        // Keyed archives refer to objects by number; keep the form the XML writer uses for them.
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariantMap{{QStringLiteral("CF$UID"), qint64(value)}};
    }
    case PLIST_NONE:
        break;
    }
    // A node type without a conversion fails the read instead of leaving a gap in the result.
    ok = false;
    return {};
}

// ---- Values to libplist nodes.

plist_t toNode(const QVariant& value, int depth, QString& problem)
{
    // The root is at depth 0, so a scalar inside 256 containers is at depth 256 and still passes.
    if (depth > kPropertyListMaximumDepth) {
        problem = QStringLiteral("nested too deeply");
        return nullptr;
    }
    // On success the parent takes ownership of the new node. On failure nothing is added and
    // `problem` already holds the reason from the nested call.
    const auto addChild = [&](auto add, const QVariant& child) {
        plist_t node = toNode(child, depth + 1, problem);
        if (node)
            add(node);
        return node != nullptr;
    };
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // Until release() hands it to the caller, the pointer owns the partly built tree, so each
        // early return frees the children added so far.
        PlistPtr dict(plist_new_dict());
        const auto insert = [&](const QString& key, const QVariant& child) {
            // libplist takes the key as a C string, so a key with a NUL inside would be cut short
            // there and could collide with another key.
            if (key.contains(QChar(0))) {
                problem = QStringLiteral("a key with a NUL character");
                return false;
            }
            return addChild([&](plist_t node) { plist_dict_set_item(dict.get(), key.toUtf8().constData(), node); }, child);
        };
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                if (!insert(it.key(), it.value()))
                    return nullptr;
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                if (!insert(it.key(), it.value()))
                    return nullptr;
        }
        return dict.release();
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        PlistPtr array(plist_new_array());
        for (const QVariant& child : value.toList())
            if (!addChild([&](plist_t node) { plist_array_append_item(array.get(), node); }, child))
                return nullptr;
        return array.release();
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.contains(QChar(0))) {
            problem = QStringLiteral("a string with a NUL character");
            return nullptr;
        }
        return plist_new_string(text.toUtf8().constData());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Reading yields qint64, so a larger number such as 2^63 would come back negative; it is
        // refused instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            problem = QStringLiteral("integer out of range");
            return nullptr;
        }
        return plist_new_uint(value.toULongLong());
    case QMetaType::Float:
        return plist_new_real(double(value.toFloat()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A plain date becomes midnight UTC, so the stored day does not depend on the local time
        // zone.
        const QDateTime date = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)
                                                                   : value.toDateTime();
        if (!date.isValid()) {
            problem = QStringLiteral("invalid date");
            return nullptr;
        }
        const qint64 milliseconds = referenceDate().msecsTo(date);
        // Rounds down rather than towards zero, so the fraction passed below is never negative:
        // -1500 ms gives -(2499 / 1000) = -2 seconds, leaving 500 ms, or 500000 microseconds.
        const qint64 seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
        // Checked while still 64 bits wide, because the casts below would silently wrap a distant
        // date.
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
            problem = QStringLiteral("date out of range");
            return nullptr;
        }
        return plist_new_date(int32_t(seconds), int32_t((milliseconds - seconds * 1000) * 1000));
    }
    default:
        break;
    }
    problem = value.isValid() ? QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()))
                              : QStringLiteral("a null value");
    return nullptr;
}

}  // namespace

namespace {

// The readers below answer the value, or an invalid one with what was wrong in `problem`.
QVariant readData(const QByteArray& data, QString& problem)
{
    // This limit also keeps the uint32_t casts of the size below lossless.
    if (data.size() > kPropertyListMaximumFileSize) {
        problem = formatMessage("Property list refused: %d bytes is over the limit", {data.size()});
        return {};
    }
    // Only this signature selects the binary parser; anything else, empty data included, is
    // handled as XML.
    const bool binary = data.startsWith("bplist00");
    if (binary) {
        if (const QString structure = BinaryStructureCheck(data).problem(); !structure.isEmpty()) {
            problem = formatMessage("Property list refused: %@", {structure});
            return {};
        }
    } else if (!xmlNestingWithinLimit(data)) {
        problem = formatMessage("Property list refused: %@", {QStringLiteral("nested too deeply")});
        return {};
    }
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    // Takes the tree over at once so that every return below frees it; a null root is simply not
    // freed.
    PlistPtr owner(root);
    bool ok = root != nullptr;
    QVariant value = ok ? toVariant(root, 0, ok) : QVariant();
    if (!ok) {
        problem = formatMessage("Property list is malformed");
        return {};
    }
    return value;
}

QVariant readFile(const QString& path, QString& problem)
{
    QFile file(path);
    // `problem` stays empty here, which is how a missing file remains distinct from a failed read
    // and goes unlogged.
    if (!file.exists())
        return {};
    // Only regular files: reading a pipe or a device could block for ever or never end.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = formatMessage("Property list %@ refused: not a regular file", {path});
        return {};
    }
    if (file.size() > kPropertyListMaximumFileSize) {
        problem = formatMessage("Property list %@ refused: %d bytes is over the limit", {path, file.size()});
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        problem = formatMessage("Could not read %@: %@", {path, file.errorString()});
        return {};
    }
    // Read one byte past the limit so a file that grew after the size check is still refused.
    const QByteArray data = readAtMost(file, kPropertyListMaximumFileSize + 1);
    const QVariant value = readData(data, problem);
    // Puts the path in front of the inner reason, which readData() sets whenever it answers an
    // invalid value.
    if (!value.isValid())
        problem = formatMessage("Could not read property list %@: %@", {path, problem});
    return value;
}

// Sends the text to exactly one place. A caller's `problem` is overwritten even on success, so an
// old message does not linger there.
QVariant reported(const QVariant& value, const QString& found, QString* problem)
{
    if (problem)
        *problem = found;
    else if (!found.isEmpty())
        logMessage("%@", {found});
    return value;
}

}  // namespace

QVariant propertyListFromData(const QByteArray& data, QString* problem)
{
    QString found;
    const QVariant value = readData(data, found);
    return reported(value, found, problem);
}

QVariant readPropertyListFile(const QString& path, QString* problem)
{
    QString found;
    const QVariant value = readFile(path, found);
    return reported(value, found, problem);
}

QByteArray xmlDataFromPropertyList(const QVariant& plist)
{
    QString problem;
    // The node tree stays owned here and is freed on every return; libplist only reads it to
    // produce the text.
    PlistPtr root(toNode(plist, 0, problem));
    if (!root) {
        logMessage("Property list cannot hold %@", {problem});
        return {};
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        logMessage("Property list could not be written as XML");
        return {};
    }
    // Copies the text, because libplist's buffer is released on the next line.
    QByteArray result(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return result;
}

bool writePropertyListFile(const QVariant& plist, const QString& path)
{
    const QByteArray xml = xmlDataFromPropertyList(plist);
    // A successful conversion always contains some XML, so empty means failure, and the old file
    // has not been touched yet.
    if (xml.isEmpty()) {
        logMessage("Could not write property list %@", {path});
        return false;
    }
    return writeFileAtomically(path, xml);
}

}  // namespace foundation
