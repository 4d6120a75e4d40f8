// Reading a device whole up to a limit: the bytes come whole below it, cut at it above it, also
// from a device that cannot say its size, and from where the device stands.
#include <gtest/gtest.h>

#include "foundation/BoundedRead.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryFile>

TEST(BoundedRead, ReadsWholeUpToTheLimit)
{
    QByteArray bytes(200 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());

    struct Case {
        qint64 from;
        qint64 limit;
        qsizetype expected;
    };
    const qsizetype size = bytes.size();
    for (const Case& c : {Case{0, size + 1, size}, Case{0, 64 * 1024 * 1024 + 1, size}, Case{0, size, size},
                          Case{0, 100, 100}, Case{0, 70 * 1024, 70 * 1024}, Case{10, size + 1, size - 10},
                          Case{size, 10, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", limit " << c.limit);
        ASSERT_TRUE(file.seek(c.from));
        const QByteArray read = foundation::readAtMost(file, c.limit);
        EXPECT_EQ(read, bytes.mid(c.from, c.expected));
    }

    // In memory, and a stream with no size.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(foundation::readAtMost(buffer, 150 * 1024), bytes.left(150 * 1024));
    QProcess cat;
    cat.start(QStringLiteral("cat"), {file.fileName()});
    ASSERT_TRUE(cat.waitForStarted());
    ASSERT_TRUE(cat.waitForFinished());
    EXPECT_EQ(foundation::readAtMost(cat, size + 1), bytes);
}
