#pragma once
// One metadata token of an EXIF format string ("<Field; Words>") as an object: the EXIF format
// sheet shows it in its token field, offers its style menu and writes it back as format text.
#include "foundation/Menu.h"
#include "foundation/MenuTarget.h"

#include <QString>
#include <QVariantMap>
#include <memory>

class QMimeData;

// Posted (no object) whenever a token's style is changed from its menu.
inline constexpr const char* IFEXIFTokenDidChangeNotification = "IFEXIFTokenDidChangeNotification";
// Our private pasteboard type for metadata tokens (a keyed archive of one token).
inline constexpr const char* kIFDataPboardType = "application/x-orvelle-ifdata";

// Style bits of a token. The low four bits choose a length variant, Alt an alternative presentation.
enum IFEXIFTokenStyle : unsigned {
    IFEXIFStyleShort = 1,
    IFEXIFStylePlain = 2,
    IFEXIFStyleLong = 4,
    IFEXIFStyleCustom = 8,
    IFEXIFStyleAlt = 32,
    IFEXIFStyleLengthMask = 15,
    IFEXIFStyleKnownBits = IFEXIFStyleLengthMask | IFEXIFStyleAlt,
};

class IFEXIFToken : public foundation::MenuTarget {
public:
    explicit IFEXIFToken(const QString& fieldName);
    ~IFEXIFToken();
    IFEXIFToken(const IFEXIFToken&) = delete;
    IFEXIFToken& operator=(const IFEXIFToken&) = delete;

    const QString& fieldName() const { return m_fieldName; }
    unsigned style() const { return m_style; }
    void setStyle(unsigned style) { m_style = style; }

    // The token as format text: "<FNumber>", "<ImageDate; Custom>", "<ShutterSpeedValue; Long, Alt>".
    QString formatString() const;
    // The label the token field shows for the token.
    QString exampleString() const;
    // The plain-text companion on the pasteboard; a null string when the field has none.
    QString stringRepresentation() const;

    bool hasMenu() const;
    // The style menu as data, built on first request and kept by the token; null for a token
    // without one.
    const foundation::Menu* menu();
    // The items' actions, dispatched by performMenuAction.
    static const char* const kStyleChangedAction;
    static const char* const kAltStyleChangedAction;
    // Menu actions: the item's tag sets the length bits, or switches the Alt bit.
    void styleChanged(const foundation::MenuItem& item);
    void altStyleChanged(const foundation::MenuItem& item);
    // Sets the item's check mark from the current style; always answers true.
    bool validateMenuItem(foundation::MenuItem& item) override;
    void performMenuAction(const foundation::MenuItem& item) override;

    // Keyed archive: {"FieldName": string, "Style": integer}.
    QVariantMap archive() const;
    // Null unless the archive names a known field; unknown style bits are dropped.
    static std::unique_ptr<IFEXIFToken> fromArchive(const QVariantMap& archive);
    QByteArray archivedData() const;
    static std::unique_ptr<IFEXIFToken> fromArchivedData(const QByteArray& data);

    // The pasteboard form: the archive under our private type, plus the plain-text companion if any.
    void writeToMimeData(QMimeData& mimeData) const;
    // A token only from our private type; anything else (plain text included) gives null.
    static std::unique_ptr<IFEXIFToken> fromMimeData(const QMimeData& mimeData);

    // The format language shared with the formatter and the format sheet.
    // Style bits of the words after a token's first ";": starts Plain; Short/Long/Custom replace it, Alt adds.
    static unsigned styleFromWords(const QString& words);
    // Splits the text between "<" and ">" into the field name and its style bits.
    static void splitTokenText(const QString& tokenText, QString& fieldName, unsigned& style);
    // The text with "<" and ">" characters removed from both ends.
    static QString stripAngleBrackets(const QString& text);
    // "-Short", "-Long" or "" for the lookups in the format resource.
    static QString variantSuffix(unsigned style);
    // Field names a token may carry: the formatter's own fields and those the format sheet offers.
    static bool isKnownFieldName(const QString& fieldName);

private:
    void addMenuItem(const QString& title, const char* action, unsigned tag);
    void addDateMenuItems();

    QString m_fieldName;
    unsigned m_style = IFEXIFStylePlain;
    std::unique_ptr<foundation::Menu> m_menu;
};
