// A file read in pieces side by side comes back byte for byte; what is not a readable regular file does
// not come back at all.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "WholeFileReader.h"

namespace {

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    unsigned seed = 7;
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 16);
    }
    return bytes;
}

TEST(WholeFileReader, ReadsFilesOfEverySizeByteForByte)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Empty, within one piece, exactly two pieces, and many pieces with a short last one.
    for (const qsizetype size : {qsizetype(0), qsizetype(1000), qsizetype(512) << 10, (qsizetype(3) << 20) + 12345}) {
        SCOPED_TRACE(size);
        const QString path = folder.filePath(QStringLiteral("photo.jpg"));
        const QByteArray bytes = patterned(size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), size);
        file.close();
        const std::optional<QByteArray> read = WholeFileReader::read(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, bytes);
    }
}

TEST(WholeFileReader, ReadsNothingThatIsNotARegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(WholeFileReader::read(folder.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(WholeFileReader::read(folder.path()));
    EXPECT_FALSE(WholeFileReader::read(QStringLiteral("/dev/null")));
}

}  // namespace
