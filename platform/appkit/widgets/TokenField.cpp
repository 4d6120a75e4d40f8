/*
 * Keeps a flat list of text and token entries and edits it at the end: typing, Backspace and paste
 * each build a changed copy and pass it to setEntries, which tidies the list, repaints and tells
 * the delegate. Painting, hit testing and the caret share the rectangles from entryRects, so they
 * agree on the layout. The delegate supplies token texts, menus and archives; without one, tokens
 * show their value's own text and are copied as text.
 */
#include "appkit/widgets/TokenField.h"

#include "appkit/widgets/MenuBuilder.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace appkit {

namespace {

const QString kKind = QStringLiteral("Kind");
const QString kValue = QStringLiteral("Value");
const QString kText = QStringLiteral("Text");
const QString kToken = QStringLiteral("Token");
constexpr int kMaximumEntries = 10000;
constexpr qreal kTokenPadding = 5;

}  // namespace

TokenFieldDelegate::~TokenFieldDelegate() = default;

TokenField::TokenField(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
}

// Runs after m_entries is in place, so the delegate sees the new list. It is called even when the
// new list equals the old one, so a delegate that calls setEntries from its callback must stop the
// recursion itself.
void TokenField::changed()
{
    update();
    if (m_delegate)
        m_delegate->tokenFieldDidChange(*this);
}

// Keeps two rules for m_entries: no two text entries are adjacent, and no text entry is empty.
// Text "a", text "b", a token and text "" become text "ab" and the token. Tokens are kept whatever
// their value is.
void TokenField::setEntries(std::vector<Entry> entries)
{
    // Neighbouring text entries read as one.
    m_entries.clear();
    for (Entry& entry : entries) {
        if (!entry.isToken && !m_entries.empty() && !m_entries.back().isToken)
            m_entries.back().value = m_entries.back().value.toString() + entry.value.toString();
        else if (entry.isToken || !entry.value.toString().isEmpty())
            m_entries.push_back(std::move(entry));
    }
    changed();
}

// Goes through setEntries instead of pushing to m_entries, so typed text joins a trailing text
// entry: "ab" followed by "c" stays one entry, "abc".
void TokenField::appendText(const QString& text)
{
    std::vector<Entry> entries = m_entries;
    entries.push_back({false, text});
    setEntries(std::move(entries));
}

void TokenField::appendToken(const QVariant& token)
{
    std::vector<Entry> entries = m_entries;
    entries.push_back({true, token});
    setEntries(std::move(entries));
}

QString TokenField::displayStringForEntry(const Entry& entry)
{
    if (!entry.isToken)
        return entry.value.toString();
    if (m_delegate)
        if (std::optional<QString> shown = m_delegate->displayStringForRepresentedObject(*this, entry.value))
            return *shown;
    return entry.value.toString();
}

QString TokenField::displayString() const
{
    QString result;
    // The delegate takes a non-const field, so constness is cast away to ask it for token texts.
    for (const Entry& entry : m_entries)
        result += const_cast<TokenField*>(this)->displayStringForEntry(entry);
    return result;
}

// Lays the entries out from left to right, one rectangle per entry in the same order, which
// callers rely on when they index both lists together. With a text 30 wide and then a token whose
// text is 40 wide, the text starts at 4, the token at 34 with width 50, and the next entry at 86.
std::vector<QRectF> TokenField::entryRects()
{
    std::vector<QRectF> rects;
    const QFontMetricsF metrics(font());
    qreal x = 4;
    const qreal height = metrics.height() + 4;
    const qreal y = (this->height() - height) / 2;
    for (const Entry& entry : m_entries) {
        const qreal width = metrics.horizontalAdvance(displayStringForEntry(entry)) + (entry.isToken ? 2 * kTokenPadding : 0);
        rects.emplace_back(x, y, width, height);
        x += width + (entry.isToken ? 2 : 0);
    }
    return rects;
}

QSize TokenField::sizeHint() const
{
    return QSize(240, int(QFontMetricsF(font()).height()) + 10);
}

void TokenField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const std::vector<QRectF> rects = entryRects();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QRectF& r = rects[i];
        if (m_entries[i].isToken) {
            QPainterPath box;
            // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays crisp
            // and inside the rectangle.
            box.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
            painter.fillPath(box, QColor(222, 231, 248));
            painter.setPen(QColor(164, 189, 236));
            painter.drawPath(box);
        }
        painter.setPen(palette().text().color());
        painter.drawText(r, Qt::AlignCenter, displayStringForEntry(m_entries[i]));
    }
    if (hasFocus()) {
        // The caret stands after the last entry, since that is where typing and Backspace act; in
        // an empty field it stands at the left margin.
        const qreal x = rects.empty() ? 4 : rects.back().right() + 1;
        painter.setPen(palette().text().color());
        painter.drawLine(QPointF(x, 4), QPointF(x, height() - 4));
    }
}

// Builds the menu without showing it; mousePressEvent pops it up. An index out of range, a text
// entry, a missing delegate and an empty menu all give nullptr.
QMenu* TokenField::menuForTokenAt(int index)
{
    if (index < 0 || size_t(index) >= m_entries.size() || !m_entries[size_t(index)].isToken || !m_delegate)
        return nullptr;
    const std::optional<foundation::Menu> menu = m_delegate->menuForRepresentedObject(*this, m_entries[size_t(index)].value);
    if (!menu || menu->items.empty())
        return nullptr;
    // The index is captured when the menu is built, so the delegate receives the token's position
    // as of that moment.
    QMenu* qmenu = MenuBuilder::makeMenu(*menu, this, [this, index](const foundation::MenuItem& item) {
        if (m_delegate)
            m_delegate->tokenMenuItemChosen(*this, index, item);
        update();
    });
    qmenu->setAttribute(Qt::WA_DeleteOnClose);
    return qmenu;
}

void TokenField::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const std::vector<QRectF> rects = entryRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(event->position()) && m_entries[i].isToken) {
            if (QMenu* menu = menuForTokenAt(int(i)))
                menu->popup(mapToGlobal(rects[i].bottomLeft().toPoint()));
            // A click on a token ends here even when it has no menu; clicks elsewhere go to the
            // base class.
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TokenField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        if (m_entries.empty())
            return;
        std::vector<Entry> entries = m_entries;
        Entry& last = entries.back();
        // A one-character text goes as a whole entry, so Backspace takes "ab" to "a" and then to
        // no entry.
        if (last.isToken || last.value.toString().size() <= 1)
            entries.pop_back();
        else
            last.value = last.value.toString().chopped(1);
        setEntries(std::move(entries));
        return;
    }
    const QString text = event->text();
    // Keys such as Return and Escape carry control characters, which are not printable, so they
    // reach the base class instead of becoming text.
    if (!text.isEmpty() && text.at(0).isPrint()) {
        appendText(text);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Writes the same entries twice: as a property list under the private type, and joined as plain
// text for other programs. The caller owns the result.
std::unique_ptr<QMimeData> TokenField::mimeDataForEntries(const std::vector<Entry>& entries)
{
    auto data = std::make_unique<QMimeData>();
    QVariantList list;
    QString plain;
    for (const Entry& entry : entries) {
        plain += displayStringForEntry(entry);
        std::optional<QByteArray> archive;
        if (entry.isToken && m_delegate)
            archive = m_delegate->archiveForRepresentedObject(*this, entry.value);
        // A token without an archive is written as a text entry with its display string, so it
        // pastes back as text.
        if (entry.isToken && archive)
            list << QVariantMap{{kKind, kToken}, {kValue, *archive}};
        else
            list << QVariantMap{{kKind, kText}, {kValue, displayStringForEntry(entry)}};
    }
    data->setData(QString::fromLatin1(kPasteboardType), foundation::xmlDataFromPropertyList(list));
    data->setText(plain);
    return data;
}

// Accepts the private format as a whole or not at all: a single bad entry discards the ones
// already read and falls through to the plain text.
std::optional<std::vector<TokenField::Entry>> TokenField::entriesFromMimeData(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    const QString type = QString::fromLatin1(kPasteboardType);
    if (data->hasFormat(type)) {
        const QByteArray bytes = data->data(type);
        std::vector<Entry> entries;
        // The size is checked before parsing, so oversized data is never handed to the parser; the
        // empty QVariant used instead would fail the list check as well.
        bool valid = bytes.size() <= kMaximumPasteboardBytes;
        const QVariant plist = valid ? foundation::propertyListFromData(bytes) : QVariant();
        valid = valid && plist.typeId() == QMetaType::QVariantList && plist.toList().size() <= kMaximumEntries;
        if (valid) {
            for (const QVariant& item : plist.toList()) {
                const QVariantMap map = item.toMap();
                const QString kind = map.value(kKind).toString();
                const QVariant value = map.value(kValue);
                // toMap gives an empty map for an item that is not a map, so the lookups above do
                // no harm and the type is tested here.
                if (item.typeId() != QMetaType::QVariantMap) {
                    valid = false;
                } else if (kind == kText && value.typeId() == QMetaType::QString) {
                    entries.push_back({false, value});
                } else if (kind == kToken && value.typeId() == QMetaType::QByteArray && m_delegate) {
                    // The archive comes from the clipboard, so the delegate decides whether it is
                    // a token; without a delegate, a list holding any token is rejected.
                    std::optional<QVariant> token = m_delegate->representedObjectForArchive(*this, value.toByteArray());
                    if (!token)
                        valid = false;
                    else
                        entries.push_back({true, *token});
                } else {
                    valid = false;
                }
                if (!valid)
                    break;
            }
        }
        if (valid)
            return entries;
        foundation::logMessage("Ignored pasted tokens that could not be read");
    }
    if (data->hasText())
        return std::vector<Entry>{{false, data->text()}};
    return std::nullopt;
}

void TokenField::copy()
{
    // Copies the whole field, as there is no selection. The clipboard takes ownership, hence the
    // release.
    QApplication::clipboard()->setMimeData(mimeDataForEntries(m_entries).release());
}

void TokenField::paste()
{
    if (std::optional<std::vector<Entry>> pasted = entriesFromMimeData(QApplication::clipboard()->mimeData())) {
        std::vector<Entry> entries = m_entries;
        // Pasted entries go at the end, and setEntries then joins a leading pasted text to a
        // trailing text already there.
        entries.insert(entries.end(), pasted->begin(), pasted->end());
        setEntries(std::move(entries));
    }
}

}  // namespace appkit
