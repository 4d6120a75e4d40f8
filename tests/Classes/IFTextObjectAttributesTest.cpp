/*
 * Checks how a text object becomes a property-list dictionary and how it is rebuilt from one. The
 * key table behind attributes() decides which keys are written, in what order and for which text
 * type, and reading passes through the same table plus rows that understand older dictionaries.
 * Tests build an object or a dictionary by hand, send it through read() or setAttributes(), and
 * compare getters, a second dictionary or the captured log. Preset text takes a further step
 * through IFArchivedText, which has to refuse damaged data without stopping the object from being
 * made.
 */
#include "IFTextObject.h"

#include <gtest/gtest.h>

#include "AttributeTableChecks.h"

#include "IFArchivedText.h"
#include "TextObjectTestSupport.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"
#include "foundation/ColorDictionary.h"

using namespace texttest;

namespace {

// The environment is declared before the engine, so the captured log and the preferences exist
// before the engine is built and are torn down after it. Tests reach both through static functions
// of PreferencesAndLog, while the engine is handed to objects by address.
class IFTextObjectAttributesTest : public ::testing::Test {
protected:
    PreferencesAndLog environment;
    FakeEngine engine;

    // The object that comes back keeps working with the fixture's engine, so it must not outlive
    // the test body.
    std::unique_ptr<IFTextObject> read(const QVariantMap& dictionary)
    {
        return IFTextObject::objectWithPropertyListRepresentation(dictionary, &engine);
    }
};

QVariantMap colour(double r, double g, double b, double a)
{
    return foundation::colorDictionary(r, g, b, a);
}

// An older archived attributed string "Hello" as the platform's non-keyed archiver lays it out.
QByteArray archivedHello(const QByteArray& bytes = QByteArrayLiteral("Hello"), char length = 5)
{
    // QByteArrayLiteral takes its size from the literal, so the embedded zero bytes stay in the
    // data; building it from a plain char pointer would stop at the first one.
    QByteArray data = QByteArrayLiteral("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString\x00"
                                        "\x84\x84\x08NSObject\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+");
    // The length byte is passed separately from the text bytes, so a test can make the two
    // disagree, for instance by announcing 100 bytes and supplying the two of "Hi".
    data.append(length);
    data.append(bytes);
    data.append(QByteArrayLiteral("\x86\x84\x02iI\x01\x05\x92\x84\x84\x84\x0cNSDictionary\x00\x94\x84\x01i\x00\x86\x86"));
    return data;
}

}  // namespace

// The list comparison is sensitive to order, so moving a row in the table fails here just as
// adding or dropping one does. Rows without a write function are skipped; that is why DrawText,
// TextAttributes and IPTCField, which are still understood when read, do not appear in the
// expected list.
TEST_F(IFTextObjectAttributesTest, KeysAreWrittenInTheirOrder)
{
    QStringList written;
    for (const auto& entry : IFTextObject::attributeTable())
        if (entry.write)
            written << QString::fromLatin1(entry.key);
    const QStringList expected = {
        "ClassName", "TextType", "TextBoxPlacement", "TextBoxAnchor", "TextBoxAnchorBoundsIndex", "TextBoxAnchorPosition",
        "TextRotation", "TextMargin", "TextPadding", "FontName", "FontSize", "TextAlignment", "TextCharacterSpacing",
        "TextColor", "TextVerticalAlignment", "TextDrawingMode", "TextStrokeWidth", "TextStrokeColor", "TextDropShadow",
        "TextDropShadowOffset", "TextDropShadowAngle", "TextDropShadowBlur", "TextDropShadowColor", "FillBackground",
        "BackgroundColor", "StrokeBorder", "BorderWidth", "BorderRadius", "TextFrame", "UnitOrigin", "BorderColor",
        "PresetText", "PlaceholderTag", "IPTCFieldString", "CustomFormat",
    };
    EXPECT_EQ(written, expected);
}

TEST_F(IFTextObjectAttributesTest, WhatEachTypeWrites)
{
    struct Case {
        quint64 type;
        QStringList present;
        QStringList absent;
    };
    // The key holding the text's source depends on the type: typed text writes PresetText,
    // per-photo text PlaceholderTag and a metadata line IPTCFieldString, each without the other
    // two. The default type writes none of them. CustomFormat is left unchecked for the per-photo
    // type, and DrawText must be missing in all four rows.
    const std::vector<Case> cases = {
        {IFTextObject::IFTextTypeCustom, {"PresetText"}, {"PlaceholderTag", "IPTCFieldString", "CustomFormat", "DrawText"}},
        {IFTextObject::IFTextTypePerPhoto, {"PlaceholderTag"}, {"PresetText", "IPTCFieldString", "DrawText"}},
        {IFTextObject::IFTextTypeMetadata, {"IPTCFieldString"}, {"PresetText", "PlaceholderTag", "CustomFormat", "DrawText"}},
        {IFTextObject::IFTextTypeDefault, {}, {"PresetText", "PlaceholderTag", "IPTCFieldString", "CustomFormat", "DrawText"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        IFTextObject object(&engine, c.type);
        const QVariantMap written = object.attributes();
        for (const QString& k : c.present)
            EXPECT_TRUE(written.contains(k)) << k.toStdString();
        for (const QString& k : c.absent)
            EXPECT_FALSE(written.contains(k)) << k.toStdString();
        EXPECT_EQ(written.value("ClassName").toString(), "IFTextObject");
        // The stored variant type is compared as well as the value, because QVariant converts
        // between number types on request and a switch from float to double would otherwise go
        // unnoticed by value checks.
        EXPECT_EQ(written.value("FontSize").typeId(), QMetaType::Float);
        EXPECT_EQ(written.value("TextType").typeId(), QMetaType::LongLong);
    }
    // A type-8 object that never had a text writes an archived empty text.
    IFTextObject custom(&engine, IFTextObject::IFTextTypeCustom);
    // The bytes are decoded again instead of being compared with a fixed array. The optional
    // separates data that could not be read from data that holds an empty text, and the latter is
    // expected here.
    const std::optional<text::AttributedString> preset =
        IFArchivedText::attributedStringWithData(custom.attributes().value("PresetText").toByteArray(), {});
    ASSERT_TRUE(preset);
    EXPECT_TRUE(preset->isEmpty());
}

// Every key away from its default and from its absent value.
void changeEveryKey(IFTextObject& object)
{
    // A free box keeps the rectangle it is given, whereas a band below or beside the photo takes
    // its frame from the engine's geometry. The placement is therefore changed before the frame is
    // set.
    object.setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
    object.setTextBoxAnchor(1);
    object.setTextBoxAnchorBoundsIndex(1);
    object.setTextBoxAnchorPosition(9);
    object.setTextRotation(33.3);
    object.setTextMargin(7);
    object.setTextPadding(5);
    object.setFontName(QStringLiteral("DejaVuSans-Bold"));
    object.setFontSize(36);
    object.setTextAlignment(1);
    object.setTextCharacterSpacing(1.5);
    object.setTextNSColor(QColor::fromRgbF(0.25, 0.5, 0.75, 1));
    object.setTextVerticalAlignment(2);
    object.setTextDrawingMode(2);
    object.setTextStrokeWidth(2.5);
    object.setTextStrokeNSColor(QColor::fromRgbF(0.5, 0, 0.25, 1));
    object.setTextDropShadow(true);
    object.setTextDropShadowOffset(6);
    object.setTextDropShadowAngle(200);
    object.setTextDropShadowBlur(4.5);
    object.setTextDropShadowNSColor(QColor::fromRgbF(0, 0.25, 0, 0.5));
    object.setFillBackground(true);
    object.setBackgroundNSColor(QColor::fromRgbF(0.75, 0.75, 0, 0.5));
    object.setStrokeBorder(true);
    object.setBorderWidth(3);
    object.setBorderRadius(8);
    object.setBorderNSColor(QColor::fromRgbF(0, 0, 0.5, 1));
    // The frame comes last because setFrame also recomputes the unit origin from the anchor
    // position in force, here 9. Setting the anchor position afterwards would leave a unit origin
    // that belongs to a different grid point.
    object.setFrame({{10, 20}, {300, 80}});
}

TEST_F(IFTextObjectAttributesTest, RoundTripsEveryWrittenKey)
{
    IFTextObject object(&engine, IFTextObject::IFTextTypeCustom);
    changeEveryKey(object);
    object.setString(QStringLiteral("Framed"));
    const QVariantMap written = object.attributes();

    std::unique_ptr<IFTextObject> copy = read(written);
    // Writing the copy again and comparing whole dictionaries covers keys that have no getter
    // check below. It works because changeEveryKey moves the values off their defaults: a key that
    // was lost while reading would come back with its default and differ.
    EXPECT_EQ(copy->attributes(), written);
    EXPECT_EQ(copy->string(), "Framed");
    EXPECT_EQ(copy->frame(), object.frame());
    EXPECT_TRUE(copy->isTextEditable());

    // The style dictionary carries the 17 style keys and nothing else.
    const QVariantMap style = object.textAttributes();
    // QVariantMap returns its keys sorted, while textAttributeKeys() has an order of its own, so
    // the expected list is sorted before the two are compared.
    EXPECT_EQ(QStringList(style.keys()), [] {
        QStringList keys = IFTextObject::textAttributeKeys();
        keys.sort();
        return keys;
    }());
    IFTextObject restyled(&engine);
    restyled.setTextAttributes(style);
    EXPECT_EQ(restyled.textAttributes(), style);
    // Neither entry may take effect: a font size of 0 is not accepted, and a nested TextAttributes
    // dictionary is not looked into when a style is applied. The style must therefore equal the
    // one set just before.
    restyled.setTextAttributes({{"FontSize", 0.0}, {"TextAttributes", QVariantMap{{"FontName", "X"}}}});
    EXPECT_EQ(restyled.textAttributes(), style);
}

TEST_F(IFTextObjectAttributesTest, ReadingDefaultsAndLimits)
{
    std::unique_ptr<IFTextObject> bare = read({{"ClassName", "IFTextObject"}});
    EXPECT_EQ(bare->textType(), 7u);
    EXPECT_EQ(bare->textRotation(), 0.0);
    EXPECT_FALSE(bare->fillBackground());
    EXPECT_FALSE(bare->stokeBorder());
    EXPECT_EQ(bare->borderWidth(), 1.0);
    EXPECT_EQ(bare->fontSize(), 24.0);
    // The count is taken while a single dictionary has been read. The cases further down have no
    // TextFrame either, so checking after them would no longer give 1.
    EXPECT_EQ(PreferencesAndLog::lines().count("frameString is nil, for key: TextFrame"), 1);

    struct Case {
        QVariantMap dictionary;
        std::function<void(const IFTextObject&)> check;
    };
    // Values out of range or of the wrong kind fall back instead of failing. An index of 5 or -1
    // becomes 0, a font size of 0 becomes 24, and type 0 becomes 7. A rotation of -90 is brought
    // into the positive range as -90 + 360 = 270, and a margin of 4.6 keeps its fraction. A colour
    // dictionary without usable components still gives an alpha of 1, and a number in place of the
    // preset text leaves the object empty.
    const std::vector<Case> cases = {
        {{{"TextBoxAnchorBoundsIndex", 5}}, [](const IFTextObject& o) { EXPECT_EQ(o.textBoxAnchorBoundsIndex(), 0u); }},
        {{{"TextBoxAnchorBoundsIndex", -1}}, [](const IFTextObject& o) { EXPECT_EQ(o.textBoxAnchorBoundsIndex(), 0u); }},
        {{{"FontSize", 0}}, [](const IFTextObject& o) { EXPECT_EQ(o.fontSize(), 24.0); }},
        {{{"TextMargin", 4.6f}}, [](const IFTextObject& o) { EXPECT_FLOAT_EQ(float(o.textMargin()), 4.6f); }},
        {{{"TextType", 0}}, [](const IFTextObject& o) { EXPECT_EQ(o.textType(), 7u); }},
        {{{"TextRotation", -90}}, [](const IFTextObject& o) { EXPECT_EQ(o.textRotation(), 270.0); }},
        {{{"TextColor", QVariantMap{{"Other", 1}}}}, [](const IFTextObject& o) { EXPECT_DOUBLE_EQ(o.textColor().alpha(), 1.0); }},
        {{{"TextColor", "red"}}, [](const IFTextObject& o) { EXPECT_DOUBLE_EQ(o.textColor().components()[0], 0.5); }},
        {{{"DrawText", false}}, [](const IFTextObject& o) { EXPECT_FALSE(o.drawText()); }},
        {{{"PresetText", 42}, {"TextType", 8}}, [](const IFTextObject& o) { EXPECT_TRUE(o.isEmpty()); }},
        {{{"PresetText", "plain"}, {"TextType", 8}, {"FontSize", 30}},
         [](const IFTextObject& o) {
             EXPECT_EQ(o.string(), "plain");
             EXPECT_EQ(o.attributedString().fontAt(0)->pointSize(), 30.0);  // in the object's style
         }},
        {{{"TextType", 10}, {"IPTCFieldString", "IFImagePropertyGPS"}},
         [](const IFTextObject& o) { EXPECT_EQ(o.format(), "<GPSPosition>"); }},
    };
    for (const Case& c : cases) {
        // A map variant has no string form, so it is the first key that names the failing case.
        // Map keys are sorted: the case with PresetText, TextType and FontSize is reported as
        // FontSize.
        SCOPED_TRACE(QVariant(c.dictionary).toString().toStdString() + c.dictionary.firstKey().toStdString());
        // The temporary object lives until the end of the full expression, so the reference handed
        // to the check stays valid while it runs.
        c.check(*read(c.dictionary));
    }
}

TEST_F(IFTextObjectAttributesTest, OlderDictionariesAreStillRead)
{
    // Three of the nested keys have older spellings: TextPlacement is read as the box placement,
    // TextVAlignment as the vertical alignment and TextBackgroundColor as the background colour.
    // FontSize has the same name in both places.
    std::unique_ptr<IFTextObject> older = read({{"TextAttributes", QVariantMap{{"TextPlacement", 2},
                                                                               {"TextVAlignment", 1},
                                                                               {"TextBackgroundColor", colour(0, 0.5, 1, 0.75)},
                                                                               {"FontSize", 40}}}});
    EXPECT_EQ(older->textPlacement(), 2u);
    EXPECT_EQ(older->textVerticalAlignment(), 1u);
    EXPECT_EQ(older->backgroundColor(), gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0.5, 1, 0.75}));
    EXPECT_EQ(older->fontSize(), 40.0);
    // A top-level key wins over its older spelling.
    EXPECT_EQ(read({{"TextBoxPlacement", 3}, {"TextAttributes", QVariantMap{{"TextPlacement", 2}}}})->textPlacement(), 3u);

    struct Case {
        QVariantMap dictionary;
        quint64 type;
        QString field;
    };
    const std::vector<Case> cases = {
        {{{"IPTCField", 4}}, 10, "CopyrightNotice"},
        {{{"IPTCField", 7}}, 10, "Version"},
        {{{"IPTCField", 8}, {"DrawText", false}}, 10, "IFImagePropertyEXIF"},
        {{{"IPTCField", 9}}, 10, "IFImagePropertyDate"},
        {{{"IPTCField", 10}, {"TextType", 3}}, 9, ""},
        {{{"IPTCField", 10}, {"TextType", 7}}, 7, ""},
        {{{"IPTCField", 10}, {"TextType", 4}, {"IPTCFieldString", "Headline"}}, 4, "Headline"},
        {{{"IPTCField", 77}}, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dictionary.value("IPTCField").toInt());
        std::unique_ptr<IFTextObject> object = read(c.dictionary);
        EXPECT_EQ(object->textType(), c.type);
        EXPECT_EQ(object->textIPTCFieldString(), c.field);
        // The third case carries DrawText false next to IPTCField 8 and must still be drawn after
        // the conversion. For type 7 the flag is not checked either way.
        EXPECT_TRUE(object->drawText() || c.type == 7);
    }

    // The log is emptied so that the message looked for below can only come from the next read.
    PreferencesAndLog::lines().clear();
    // IPTCField 10 with type 3 gave type 9 in the cases above; the added CustomText makes it type
    // 8 and becomes the preset text.
    std::unique_ptr<IFTextObject> typed = read({{"IPTCField", 10}, {"TextType", 3}, {"CustomText", "Old caption"}});
    EXPECT_EQ(typed->textType(), 8u);
    EXPECT_EQ(typed->string(), "Old caption");
    EXPECT_EQ(typed->presetTextString()->string(), "Old caption");
    EXPECT_TRUE(PreferencesAndLog::lines().contains("Init with old style custom text, 'Old caption'"));
}

TEST_F(IFTextObjectAttributesTest, ReadingWithoutAFormatClearsTheLinesOwnFormat)
{
    IFTextObject object(&engine, IFTextObject::IFTextTypeMetadata);
    object.setTextIPTCFieldString(QStringLiteral("IFImagePropertyEXIF"));
    object.setFormat(QStringLiteral("<FNumber>"));
    // take() returns the format and removes it in one step, which proves it had been written and
    // leaves a dictionary that differs from the object's state by that key alone.
    QVariantMap withoutFormat = object.attributes();
    EXPECT_EQ(withoutFormat.take("CustomFormat").toString(), "<FNumber>");
    PreferencesAndLog::defaults().setObject(QStringLiteral("<ISO>"), IFDefaultsKey::EXIFFormat);
    // The dictionary goes back into the same object, which still holds "<FNumber>". A missing key
    // has to reset the value; if it were skipped, the old format would hide the "<ISO>" preference
    // for this field.
    object.setAttributes(withoutFormat);
    EXPECT_EQ(object.format(), "<ISO>");
}

TEST_F(IFTextObjectAttributesTest, OnlyKnownTextClassesAreMade)
{
    // The class name in a dictionary does not choose what is built: unknown names, names of other
    // classes, an empty name and a path all give a plain text object. The font size shows that the
    // remaining keys are still read.
    for (const char* name : {"IFTextObject", "IFBorder", "QObject", "VorudOdaziv", "", "../../evil"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<IFTextObject> object = read({{"ClassName", name}, {"FontSize", 30}});
        ASSERT_TRUE(object);
        EXPECT_EQ(object->className(), "IFTextObject");
        EXPECT_EQ(object->fontSize(), 30.0);
    }
    // A class name that is not a string must not prevent the object from being made either.
    ASSERT_TRUE(read({{"ClassName", 12}}));
}

TEST_F(IFTextObjectAttributesTest, PresetTextFromRtfArchiveOrPlainText)
{
    text::Attributes bold;
    bold.font = text::Font::withName(QStringLiteral("DejaVuSans-Bold"), 20);
    // The underline is set so that its loss can be observed after the trip through the stored
    // data.
    bold.underlineStyle = 1;
    const QByteArray rtf = IFArchivedText::dataWithAttributedString(text::AttributedString(QStringLiteral("Rich"), bold));
    std::unique_ptr<IFTextObject> fromRtf = read({{"TextType", 8}, {"PresetText", rtf}});
    EXPECT_EQ(fromRtf->string(), "Rich");
    EXPECT_EQ(fromRtf->attributedString().fontAt(0)->postScriptName(), "DejaVuSans-Bold");
    // Only font, colour, paragraph style and kern are stored.
    EXPECT_FALSE(fromRtf->attributedString().attributesAt(0).underlineStyle.has_value());

    // This archive supplies the characters, and the font comes from the object's own keys, hence
    // 18 points.
    std::unique_ptr<IFTextObject> fromArchive = read({{"TextType", 8}, {"PresetText", archivedHello()}, {"FontSize", 18}});
    EXPECT_EQ(fromArchive->string(), "Hello");
    EXPECT_EQ(fromArchive->attributedString().fontAt(0)->pointSize(), 18.0);
}

TEST_F(IFTextObjectAttributesTest, MalformedPresetTextIsRefused)
{
    // The braces balance, 201 opening and 201 closing, so the nesting depth is the reason for
    // refusal here and not an unclosed group.
    QByteArray deepRtf = QByteArrayLiteral("{\\rtf1 ");
    deepRtf.append(QByteArray(200, '{'));
    deepRtf.append("x");
    deepRtf.append(QByteArray(200, '}'));
    deepRtf.append('}');
    QByteArray hugeLength = archivedHello();
    // The index is moved 3 past the start of the marker, onto the single length byte, which is
    // swapped for a five-byte length. The text and everything after it stay as they were.
    hugeLength.replace(hugeLength.indexOf(QByteArrayLiteral("\x84\x01+")) + 3, 1, QByteArrayLiteral("\x82\xff\xff\xff\x7f"));
    QByteArray otherClass = archivedHello();
    otherClass.replace("NSAttributedString", "NSDataDetectorXX");
    // The data begins with a complete, readable archive, so the total size is what has to cause
    // the refusal.
    QByteArray oversized = archivedHello();
    oversized.append(QByteArray(IFArchivedText::maxArchiveBytes, 'x'));

    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"garbage", QByteArrayLiteral("\x00\x01\x02garbage")},
        {"unbalanced rtf", QByteArrayLiteral("{\\rtf1 {\\b unclosed")},
        {"rtf nested too deep", deepRtf},
        {"keyed archive", QByteArrayLiteral("bplist00\xd4\x01\x02\x03")},
        {"archive header only", QByteArrayLiteral("\x04\x0bstreamtyped")},
        {"truncated archive", archivedHello().left(60)},
        {"length beyond the data", archivedHello(QByteArrayLiteral("Hi"), 100)},
        {"negative length", archivedHello(QByteArrayLiteral("Hi"), char(0x90))},
        {"huge length", hugeLength},
        {"not an attributed string", otherClass},
        {"invalid utf-8", archivedHello(QByteArrayLiteral("\xff\xfe\xfd"), 3)},
        {"oversized", oversized},
    };
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        // Each input is tried twice: directly, where the decoder must return nothing, and through
        // an object, which must still be created but stay empty. The object may hold either no
        // preset text or an empty one.
        EXPECT_FALSE(IFArchivedText::attributedStringWithData(data, {}));
        std::unique_ptr<IFTextObject> object = read({{"TextType", 8}, {"PresetText", data}});
        EXPECT_TRUE(object->isEmpty());
        EXPECT_FALSE(object->presetTextString() && !object->presetTextString()->isEmpty());
    }
    // The unmodified archive is readable, which shows that the refusals above come from the
    // changes made to it and not from the base data.
    EXPECT_EQ(IFArchivedText::plainStringFromArchive(archivedHello()), QStringLiteral("Hello"));
}

TEST_F(IFTextObjectAttributesTest, EngineKeepsOnlyVisibleTextObjects)
{
    VorudOdaziv vorudOdaziv;
    QVariantMap first = IFTextObject(nullptr, IFTextObject::IFTextTypeCustom).attributes();
    // The size of 40 marks this entry so that it can be recognised after the round trip.
    first.insert("FontSize", 40.0f);
    QVariantMap hidden = first;
    hidden.insert("DrawText", false);
    QVariantMap second = IFTextObject(nullptr).attributes();
    second.insert("ClassName", "Unknown");

    // Starting from the engine's own dictionary and replacing just the text object list keeps the
    // other keys at values it wrote itself.
    QVariantMap attributes = vorudOdaziv.attributes();
    attributes.insert(kIFAttributesTextObjects, QVariantList{first, hidden, second});
    vorudOdaziv.setAttributes(attributes);
    // The hidden entry in the middle is dropped and the other two keep their order. The unknown
    // class name does not cost the last entry its place; it is written back as IFTextObject.
    ASSERT_EQ(vorudOdaziv.textObjectArray().size(), 2u);
    const QVariantList written = vorudOdaziv.attributes().value(kIFAttributesTextObjects).toList();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].toMap().value("FontSize").toFloat(), 40.0f);
    EXPECT_EQ(written[1].toMap().value("ClassName").toString(), "IFTextObject");
}

TEST_F(IFTextObjectAttributesTest, TableDrivesTheDictionaryOfEveryTextSource)
{
    struct Case {
        const char* what;
        quint64 type;
        std::function<void(IFTextObject&)> source;
    };
    // No single object can write the whole table, because the source keys exclude one another by
    // type. One case per source is needed to reach PresetText, PlaceholderTag, and IPTCFieldString
    // with CustomFormat.
    const std::vector<Case> cases = {
        {"typed text", IFTextObject::IFTextTypeCustom, [](IFTextObject& o) { o.setString(QStringLiteral("Framed")); }},
        {"per-photo text", IFTextObject::IFTextTypePerPhoto, [](IFTextObject& o) { o.setPlaceholderTag(3); }},
        {"metadata line", IFTextObject::IFTextTypeMetadata,
         [](IFTextObject& o) {
             o.setTextIPTCFieldString(QString::fromLatin1(IFTextObject::kFieldEXIF));
             o.setFormat(QStringLiteral("<FNumber>"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        attributetable::Subject<IFTextObject> subject;
        subject.make = [this, type = c.type] { return std::make_unique<IFTextObject>(&engine, type); };
        // The shared keys are changed first and the key that belongs to the text source
        // afterwards. Both closures hold copies of the type and the function, so they do not
        // depend on the loop variable.
        subject.change = [source = c.source](IFTextObject& o) {
            changeEveryKey(o);
            source(o);
        };
        attributetable::expectTableDrivesAttributes(IFTextObject::attributeTable(), subject);
    }
}

TEST_F(IFTextObjectAttributesTest, OlderFormsAreNamedMigrationsAndTheStyleFormIsPartOfTheTable)
{
    QStringList migrations;
    for (const auto& row : IFTextObject::attributeTable()) {
        if (!row.migration)
            continue;
        migrations << QString::fromLatin1(row.key);
        // A migration row may be read but not written, so an older key disappears the next time
        // the object is saved.
        EXPECT_FALSE(row.write) << row.key;
        EXPECT_EQ(row.forms, 0u) << row.key;  // never part of the style dictionary
    }
    EXPECT_EQ(migrations, (QStringList{IFTextObject::kTextAttributes, IFTextObject::kDrawText, IFTextObject::kIPTCField}));

    // The older sub-dictionary stands in for a top-level key that is missing or of the wrong kind.
    const QVariantMap olderColour = colour(0, 0.5, 1, 1);
    // The three keys show the three outcomes. The colour "red" is of the wrong kind and the nested
    // colour replaces it, the valid top-level size 30 beats the nested 50, and the shadow, missing
    // at the top, is taken from the nested dictionary.
    std::unique_ptr<IFTextObject> mixed = read({{IFTextObject::kTextColor, "red"},
                                                {IFTextObject::kFontSize, 30},
                                                {IFTextObject::kTextAttributes,
                                                 QVariantMap{{IFTextObject::kTextColor, olderColour},
                                                             {IFTextObject::kFontSize, 50},
                                                             {IFTextObject::kTextDropShadow, true}}}});
    EXPECT_EQ(mixed->textColor(), gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0.5, 1, 1}));
    EXPECT_EQ(mixed->fontSize(), 30.0);
    EXPECT_TRUE(mixed->textDropShadow());
    // Keys outside the older sub-dictionary's set are not taken from it.
    EXPECT_FALSE(read({{IFTextObject::kTextAttributes, QVariantMap{{IFTextObject::kFillBackground, true}}}})->fillBackground());

    // The style dictionary reads only its own keys, and no older ones.
    IFTextObject styled(&engine);
    const QVariantMap before = styled.attributes();
    // Of these five entries only the margin belongs to the style. Comparing the full dictionary
    // with the earlier one also proves that the rotation, the background and the nested size of 50
    // left no trace.
    styled.setTextAttributes({{IFTextObject::kTextRotation, 40.0},
                              {IFTextObject::kFillBackground, true},
                              {IFTextObject::kBackgroundColor, olderColour},
                              {IFTextObject::kTextAttributes, QVariantMap{{IFTextObject::kFontSize, 50}}},
                              {IFTextObject::kTextMargin, 9.0}});
    QVariantMap expected = before;
    expected.insert(IFTextObject::kTextMargin, 9.0f);
    EXPECT_EQ(styled.attributes(), expected);
}
