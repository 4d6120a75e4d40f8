#pragma once
// A token field: a line of plain text and tokens (represented objects the delegate names and
// describes), as the metadata format fields show them. Tokens are drawn as rounded boxes; a click
// on a token the delegate gives a menu for opens that menu (built from a foundation::Menu) and
// reports the chosen item; typing adds text, Backspace removes the last character or token.
// Copy and paste use a private pasteboard type (with a plain-text companion) whose encoding is
// checked on the way in: a property list of entries {"Kind": "Text" | "Token", "Value": …},
// where a token's value is the delegate's own archive, which the delegate checks in its turn.
#include "foundation/Menu.h"

#include <QVariantList>
#include <QWidget>

#include <optional>

class QMenu;
class QMimeData;

namespace appkit {

class TokenField;

class TokenFieldDelegate {
public:
    virtual ~TokenFieldDelegate();
    // The token's text; none: the object's own text form.
    virtual std::optional<QString> displayStringForRepresentedObject(TokenField&, const QVariant&) { return std::nullopt; }
    // The token's menu; none (not answered) or an empty menu: the token has no menu.
    virtual std::optional<foundation::Menu> menuForRepresentedObject(TokenField&, const QVariant&) { return std::nullopt; }
    virtual void tokenMenuItemChosen(TokenField&, int, const foundation::MenuItem&) {}
    // A token's archive for the pasteboard; none: the token cannot be copied (its text goes instead).
    virtual std::optional<QByteArray> archiveForRepresentedObject(TokenField&, const QVariant&) { return std::nullopt; }
    // The token an archive holds, or none when the archive is not a valid token.
    virtual std::optional<QVariant> representedObjectForArchive(TokenField&, const QByteArray&) { return std::nullopt; }
    virtual void tokenFieldDidChange(TokenField&) {}
};

class TokenField : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPasteboardType = "application/x-orvelle-tokens";
    static constexpr int kMaximumPasteboardBytes = 1 << 20;

    // An entry is text (a QString wrapped as TokenField::text) or a token (any other value).
    struct Entry {
        bool isToken = false;
        QVariant value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit TokenField(QWidget* parent = nullptr);

    void setDelegate(TokenFieldDelegate* delegate) { m_delegate = delegate; }
    const std::vector<Entry>& entries() const { return m_entries; }
    void setEntries(std::vector<Entry> entries);
    void appendText(const QString& text);
    void appendToken(const QVariant& token);
    // The text shown for each entry joined, tokens by their display strings.
    QString displayString() const;
    QString displayStringForEntry(const Entry& entry);

    // The rectangles of the entries (Qt's coordinates), as laid out for painting.
    std::vector<QRectF> entryRects();
    // Opens the menu of the token at `index` (none when it has no menu) and answers it; the menu
    // reports the chosen item to the delegate. Tests may trigger its actions.
    QMenu* menuForTokenAt(int index);

    std::unique_ptr<QMimeData> mimeDataForEntries(const std::vector<Entry>& entries);
    // The entries of pasted data: the private type when it is valid, else its plain text; none when
    // it holds neither.
    std::optional<std::vector<Entry>> entriesFromMimeData(const QMimeData* data);
    void copy();
    void paste();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void changed();

    TokenFieldDelegate* m_delegate = nullptr;
    std::vector<Entry> m_entries;
};

}  // namespace appkit
