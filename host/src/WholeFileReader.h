#pragma once
// Reads a whole regular file into memory with several threads at once. The time a large read takes
// goes mostly into faulting in the fresh memory it lands in (on virtual machines several milliseconds
// per megabyte); pieces read side by side fault their pages in side by side.
#include <QByteArray>
#include <QString>
#include <optional>

class WholeFileReader {
public:
    // The file's bytes; nullopt when it is not a regular file or cannot be read whole. A file whose size
    // changes while it is read is read again the ordinary way.
    static std::optional<QByteArray> read(const QString& path);
};
