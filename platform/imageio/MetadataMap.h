#pragma once
// The one table between the platform's metadata key names ("{Exif}" "ExposureTime", "{IPTC}" "Keywords",
// "{GPS}" "Latitude", ...) and the metadata library's keys. Reading and writing both walk this table,
// so a key added here is read and written alike.
#include <QString>
#include <vector>

namespace imageio {

class MetadataMap {
public:
    // How a stored value is presented in a property dictionary.
    enum class Kind {
        Integer,        // qint64
        Real,           // double (rationals)
        String,         // QString
        IntegerList,    // QVariantList of qint64
        RealList,       // QVariantList of double
        StringList,     // QVariantList of QString (repeatable IPTC datasets); a single string is accepted on write
        GpsCoordinate,  // double, unsigned degrees (the hemisphere is in the matching "...Ref" key)
        GpsTime,        // QString "HH:mm:ss.SS" (UTC)
        IptcDate,       // QString "yyyyMMdd"
        IptcTime,       // QString "HHmmss" with an optional zone "+hhmm"
        Comment,        // QString (the EXIF user comment without its character-set prefix)
    };

    struct Field {
        const char* dictionary;  // "{Exif}", "{TIFF}", ...
        const char* key;         // the platform's key name
        const char* storedKey;   // the metadata library's key ("Exif.Photo.ExposureTime")
        Kind kind;
        bool writable;           // false for keys that describe the file's structure
    };

    static const std::vector<Field>& fields();
    // The field of a dictionary key, or nullptr when the key is not mapped.
    static const Field* fieldForKey(const QString& dictionary, const QString& key);
    // The dictionaries that the table fills.
    static const std::vector<const char*>& dictionaries();
};

}  // namespace imageio
