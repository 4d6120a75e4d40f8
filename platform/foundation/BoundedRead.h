#pragma once
// Reading a file or stream whole, up to a limit, without reserving the limit: QIODevice::read(max)
// allocates `max` bytes before it reads, which for the generous limits put on property lists and
// presets (tens of megabytes) costs about a millisecond even for a file of a few kilobytes.
#include <QByteArray>
#include <QIODevice>

namespace foundation {

// The device's bytes from its position on, until its end or `limit` bytes; a caller that must refuse
// anything longer than N asks for N + 1 and checks the size.
QByteArray readAtMost(QIODevice& device, qint64 limit);

}  // namespace foundation
