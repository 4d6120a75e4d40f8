// The data of a dragged layer or mask row: written and read back, and refused when it is not ours.
#include <gtest/gtest.h>

#include "IFLayerDragPayload.h"
#include "IFMask.h"
#include "LogCapture.h"

TEST(IFLayerDragPayload, RowAndDictionaryReadBack)
{
    IFLayerDragPayload payload;
    payload.row = 3;
    // 0.5 is exact in binary, so the comparison below holds even if the number comes back in
    // another floating-point width.
    payload.attributes = {{IFMask::kLayerMaskClassKey, QStringLiteral("IFMask")}, {IFMask::kLayerMaskOpacity, 0.5f}};
    const std::optional<IFLayerDragPayload> read = IFLayerDragPayload::fromData(payload.data());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->row, 3);
    EXPECT_EQ(read->attributes, payload.attributes);

    // A payload left at its defaults must be accepted too: row 0 is a valid row, and an empty
    // dictionary is no reason to refuse.
    IFLayerDragPayload rowOnly;
    const std::optional<IFLayerDragPayload> top = IFLayerDragPayload::fromData(rowOnly.data());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->row, 0);
    EXPECT_TRUE(top->attributes.isEmpty());
}

TEST(IFLayerDragPayload, ForeignDataIsRefused)
{
    testsupport::LogCapture log;
    IFLayerDragPayload negative;
    negative.row = -1;
    // Each entry is wrong in its own way: no bytes, bytes that do not parse, a row below 0 that
    // data() itself wrote, an array as the root, and a row held as a string.
    const QByteArray cases[] = {
        {},
        QByteArrayLiteral("not a property list"),
        negative.data(),
        QByteArrayLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>2</integer></array></plist>"),
        QByteArrayLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Row</key><string>2</string></dict></plist>"),
    };
    for (const QByteArray& data : cases)
        EXPECT_FALSE(IFLayerDragPayload::fromData(data)) << data.toStdString();
    EXPECT_NE(IFLayerDragPayload::mimeType(IFLayerDragPayload::Kind::Layer),
              IFLayerDragPayload::mimeType(IFLayerDragPayload::Kind::Mask));
}
