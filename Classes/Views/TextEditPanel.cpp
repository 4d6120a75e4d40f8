/*
 * Builds and runs the sheet that edits a piece of rich text, with controls for font, face, size,
 * colour, alignment and zoom. Data flows both ways: a selection change reads the first selected
 * character and shows its style in the controls, while a control's action converts the current
 * font and applies it to the selection or to what is typed next. The remembered font and colour
 * link the two when no character is selected. The widgets are built on first use and may vanish
 * with their window, so entry points either build them or test for them. Closing commits pending
 * input, and the delegate is then called by method name.
 */
#include "TextEditPanel.h"

#include "IFFontPopUpButton.h"
#include "IFTextView.h"

#include "appkit/widgets/ColorWell.h"
#include "appkit/widgets/SegmentedControl.h"
#include "appkit/widgets/SheetPresenter.h"
#include "foundation/Log.h"
#include "text/FontManager.h"
#include "text/TextDocumentBridge.h"
#include "text/Typesetter.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor grey(double white)
{
    return IFScrollView::calibratedWhite(white);
}

// One fixed size keeps the menu rows alike while each entry shows its own family and style.
QFont menuFont(const QString& family, const QString& style)
{
    QFont font(family);
    if (!style.isEmpty())
        font.setStyleName(style);
    font.setPointSizeF(14);
    return font;
}

// The sheet's window: Escape ends it as Cancel does, committing an edit in progress first.
class TextEditSheet : public QDialog {
public:
    explicit TextEditSheet(TextEditPanel& panel)
        : m_panel(panel)
    {
    }
    // The close path ends in done(), which does not call reject(), so this does not recurse.
    void reject() override { m_panel.closeTextEditPanel(m_panel.cancelButton()); }

private:
    TextEditPanel& m_panel;
};

}  // namespace

const std::vector<IFScrollView::ZoomEntry>& TextEditPanel::zoomTable()
{
    static const std::vector<IFScrollView::ZoomEntry> table = {
        {"10%", 0.1}, {"25%", 0.25}, {"50%", 0.5}, {"75%", 0.75}, {"100%", 1.0}, {"125%", 1.25},
        {"150%", 1.5}, {"200%", 2.0}, {"400%", 4.0}, {"800%", 8.0}, {"1600%", 16.0},
    };
    return table;
}

const std::vector<double>& TextEditPanel::pointSizes()
{
    static const std::vector<double> sizes = {8, 9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288};
    return sizes;
}

TextEditPanel::TextEditPanel(QObject* parent)
    : QObject(parent), m_selectedFontColor(grey(0.62))
{
}

TextEditPanel::~TextEditPanel()
{
    // Deleted in the destructor's body because the window's destroyed handler still writes to
    // members, which exist until the body has ended.
    delete m_window.data();
}

void TextEditPanel::awakeFromNib()
{
    // Makes repeated calls harmless, so a method that needs the widgets can simply call this
    // first.
    if (m_window)
        return;
    auto* window = new TextEditSheet(*this);
    window->setObjectName(QStringLiteral("TextEditPanel"));
    window->setWindowTitle(QStringLiteral("Edit Text"));
    m_window = window;
    // The window may go with the window it was run on; then it is built again on next use.
    connect(window, &QObject::destroyed, this, [this] {
        // Other methods test these pointers, m_textView above all, to learn whether the widgets
        // exist; left dangling, they would pass the tests.
        m_textScroller = nullptr;
        m_textView = nullptr;
        m_textScrollerScale = nullptr;
        m_textFontFamily = m_textFontTypeface = nullptr;
        m_textSize = nullptr;
        m_textColor = nullptr;
        m_textAlignmentControl = nullptr;
        m_okButton = m_cancelButton = nullptr;
    });

    // The text view: rich, editable text with undo, wrapped to the visible width and growing down.
    m_textView = new IFTextView;
    m_textView->setReadOnly(false);
    m_textView->setTextInteractionFlags(Qt::TextEditorInteraction);
    m_textView->setBackgroundColor(grey(0.95));
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, &TextEditPanel::textViewDidChangeSelection);
    connect(m_textView, &QTextEdit::selectionChanged, this, &TextEditPanel::textViewDidChangeSelection);

    m_textScroller = new IFScrollView(window);
    m_textScroller->setDocumentView(m_textView);
    m_textScroller->setHasHorizontalScroller(true);
    m_textScroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_textScroller, &IFScrollView::scaleFactorChanged, this, [this](double factor) {
        // Follows zoom changes that come from the scroller itself. A factor missing from the table
        // leaves the pop-up on its earlier entry. Setting the index does not emit activated, so
        // this never loops back into setScaleFactor().
        m_scaleFactor = factor;
        for (int i = 0; m_textScrollerScale && i < m_textScrollerScale->count(); ++i) {
            if (m_textScrollerScale->itemData(i).toDouble() == factor)
                m_textScrollerScale->setCurrentIndex(i);
        }
    });

    m_textScrollerScale = new QComboBox(window);
    IFScrollView::fillZoomPopUp(*m_textScrollerScale, zoomTable(), kZoomStartIndex);
    // The controls take no focus, so the text keeps it and typing can go on after a choice.
    m_textScrollerScale->setFocusPolicy(Qt::NoFocus);
    connect(m_textScrollerScale, &QComboBox::activated, this, [this](int index) {
        const QVariant factor = m_textScrollerScale->itemData(index);
        if (factor.isValid())
            setScaleFactor(factor.toDouble());
    });

    m_textFontFamily = new IFFontPopUpButton(window);
    m_textFontFamily->setFocusPolicy(Qt::NoFocus);
    for (const QString& family : text::FontManager::shared().availableFontFamilies()) {
        m_textFontFamily->addItem(family);
        m_textFontFamily->setItemData(m_textFontFamily->count() - 1, menuFont(family, {}), Qt::FontRole);
    }
    // The activated signal comes only from a user's choice. Updating the pop-up from the selection
    // therefore does not apply a font to the text.
    connect(m_textFontFamily, &QComboBox::activated, this, [this] { setTextFamilyAction(m_textFontFamily); });

    m_textFontTypeface = new IFFontPopUpButton(window);
    m_textFontTypeface->setFocusPolicy(Qt::NoFocus);
    connect(m_textFontTypeface, &QComboBox::activated, this, [this] { setTextTypeFaceAction(m_textFontTypeface); });

    m_textSize = new QComboBox(window);
    m_textSize->setEditable(true);
    // A typed size is applied without being added to the list.
    m_textSize->setInsertPolicy(QComboBox::NoInsert);
    // Clicked into to type a size, but never reached by Tab: Tab belongs to the text.
    m_textSize->setFocusPolicy(Qt::ClickFocus);
    for (double size : pointSizes())
        m_textSize->addItem(QString::number(size));
    connect(m_textSize, &QComboBox::activated, this, [this] { setTextSizeAction(m_textSize); });
    // The signal textEdited fires for typing but not for text set by code. The flag thus marks a
    // size that was typed and not applied; without it, merely leaving the box would restyle the
    // text.
    connect(m_textSize->lineEdit(), &QLineEdit::textEdited, this, [this] { m_textSize->setProperty("edited", true); });
    connect(m_textSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_textSize->property("edited").toBool())
            setTextSizeAction(m_textSize);
    });

    m_textColor = new appkit::ColorWell(window);
    m_textColor->setFixedSize(44, 24);
    m_textColor->setColor(Qt::black);
    m_textColor->setAction([this](appkit::ColorWell& well) { setTextColorAction(&well); });

    m_textAlignmentControl = new appkit::SegmentedControl(window);
    m_textAlignmentControl->setSegmentCount(4);
    const struct {
        const char* label;
        text::TextAlignment alignment;
    } segments[] = {{"Left", text::TextAlignment::Left}, {"Center", text::TextAlignment::Center},
                    {"Right", text::TextAlignment::Right}, {"Justify", text::TextAlignment::Justified}};
    for (int i = 0; i < 4; ++i) {
        m_textAlignmentControl->setLabel(QString::fromLatin1(segments[i].label), i);
        // The tag carries the alignment's value, so the other methods look segments up by tag and
        // do not depend on their order.
        m_textAlignmentControl->setTag(qint64(segments[i].alignment), i);
    }
    m_textAlignmentControl->setSelectedSegment(0);
    m_textAlignmentControl->setTarget(this);
    m_textAlignmentControl->setAction("setTextAlignmentAction");
    m_textAlignmentControl->setFixedSize(220, 24);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), window);
    // The tag tells closeTextEditPanel() which button ended the sheet.
    m_cancelButton->setProperty("tag", 0);
    m_okButton = new QPushButton(QStringLiteral("OK"), window);
    m_okButton->setProperty("tag", kOKTag);
    // Return belongs to the text view and the size box; only a click ends the sheet.
    for (QPushButton* button : {m_cancelButton, m_okButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, button] { closeTextEditPanel(button); });
    }

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_textFontFamily, 3);
    controls->addWidget(m_textFontTypeface, 2);
    controls->addWidget(m_textSize, 1);
    controls->addWidget(m_textColor);
    controls->addWidget(m_textAlignmentControl);
    controls->addStretch();
    controls->addWidget(m_textScrollerScale);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    auto* column = new QVBoxLayout(window);
    column->addLayout(controls);
    column->addWidget(m_textScroller, 1);
    column->addLayout(buttons);
    window->resize(640, 400);
}

QDialog* TextEditPanel::textEditPanel() const
{
    return m_window.data();
}

int TextEditPanel::textLength() const
{
    // Qt counts the final paragraph separator as a character: an empty document has a count of 1
    // and so a length of 0.
    return m_textView ? m_textView->document()->characterCount() - 1 : 0;
}

TextEditPanel::SelectionStart TextEditPanel::selectionStart() const
{
    SelectionStart start;
    if (!m_textView)
        return start;
    const QTextCursor cursor = m_textView->textCursor();
    start.range = text::Range(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    // Valid means that a character follows the start. In "abc" a caret at 1 is valid with length
    // 0, but a caret at 3 is not, and neither is any position in empty text.
    start.valid = cursor.selectionStart() < textLength();
    return start;
}

QTextCharFormat TextEditPanel::charFormatAt(int index) const
{
    // A cursor reports the format of the character before it: select the character at `index`.
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(index);
    // In an empty document there is nothing to move over, and the cursor reports the format at its
    // position.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

text::Font TextEditPanel::fontAt(int index) const
{
    const text::Attributes attributes = text::TextDocumentBridge::attributesForCharFormat(charFormatAt(index));
    if (attributes.font)
        return *attributes.font;
    // Text without a font of its own shows in the document's font.
    const QFont fallback = m_textView->document()->defaultFont();
    // The last resort is the default font's family at 12 points, used when the font manager knows
    // no match for it.
    return text::FontManager::shared().fontForQFont(fallback).value_or(text::Font::withName(fallback.family(), 12));
}

// Chooses the font that a style change starts from, so that changing the size, say, keeps the
// family and face. The character at the selection start comes first, then the font remembered from
// the last selection or action.
text::Font TextEditPanel::fontForStyling() const
{
    const SelectionStart start = selectionStart();
    if (start.valid)
        return fontAt(start.range.location);
    if (!m_selectedFont.isNull())
        return m_selectedFont;
    // Nothing read yet: the text's last character, or the document's font.
    return fontAt(std::max(0, textLength() - 1));
}

// Sets the style of the text typed next from the remembered font and colour. applyStylingFont()
// calls it only when nothing is selected; with a selection, Qt would apply the format to that
// text.
void TextEditPanel::setTypingAttributes()
{
    if (!m_textView)
        return;
    text::Attributes attributes;
    if (!m_selectedFont.isNull())
        attributes.font = m_selectedFont;
    QTextCharFormat format = text::TextDocumentBridge::charFormatForAttributes(attributes);
    // The colour has to go in as well, because the format is set whole and not merged. An invalid
    // colour means none was found, and no foreground is set.
    if (m_selectedFontColor.isValid())
        format.setForeground(m_selectedFontColor);
    m_textView->setCurrentCharFormat(format);
}

// Shared last step of the family, face and size actions. The font is remembered in both cases, so
// a later action with no character at the selection builds on it.
void TextEditPanel::applyStylingFont(const text::Font& font, const SelectionStart& start)
{
    setSelectedFont(font);
    if (!start.valid || start.range.length == 0) {
        setTypingAttributes();
        return;
    }
    text::Attributes attributes;
    attributes.font = font;
    // A separate cursor changes the text without moving the user's selection.
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(start.range.location);
    cursor.setPosition(start.range.end(), QTextCursor::KeepAnchor);
    // Merging leaves alone the properties that the new format does not set; a plain set would wipe
    // them.
    cursor.mergeCharFormat(text::TextDocumentBridge::charFormatForAttributes(attributes));
}

// Refills the face pop-up for a family and shows its first face. Callers that know the actual face
// select it afterwards.
void TextEditPanel::setFontTypefacesFromFamily(const QString& family)
{
    if (!m_textFontTypeface)
        return;
    m_textFontTypeface->clear();
    const std::vector<text::FontFace> members = text::FontManager::shared().availableMembersOfFontFamily(family);
    if (members.empty()) {
        m_textFontTypeface->setTitle(QStringLiteral(""));
        return;
    }
    for (const text::FontFace& face : members) {
        // The PostScript name is stored as the item's data, where setTextTypeFaceAction() reads it
        // to convert the font.
        m_textFontTypeface->addItem(face.styleName, face.postScriptName);
        m_textFontTypeface->setItemData(m_textFontTypeface->count() - 1, menuFont(face.familyName, face.styleName),
                                        Qt::FontRole);
    }
    m_textFontTypeface->setTitle(members.front().styleName);
}

void TextEditPanel::showSizeInControls(double size)
{
    // Must give the same text as the list entries do: 12.0 becomes "12" and is found, while 12.5
    // becomes "12.5", is not listed, and goes into the edit field.
    const QString text = QString::number(size, 'g', 6);
    const int index = m_textSize->findText(text);
    if (index >= 0)
        m_textSize->setCurrentIndex(index);
    else
        m_textSize->setEditText(text);
    // This size came from the text and not from typing, so nothing is left to commit.
    m_textSize->setProperty("edited", false);
}

// Shows family and size exactly, but leaves the face pop-up on the family's first face;
// textViewDidChangeSelection() then selects the real one.
void TextEditPanel::showFontInControls(const text::Font& font)
{
    m_selectedFontSize = font.pointSize();
    m_textFontFamily->selectItemWithTitle(font.familyName());
    setFontTypefacesFromFamily(font.familyName());
    showSizeInControls(font.pointSize());
}

void TextEditPanel::setTextFamilyAction(QObject* sender)
{
    auto* popUp = qobject_cast<IFFontPopUpButton*>(sender);
    if (!popUp || !m_textView)
        return;
    const QString family = popUp->title();
    m_textFontFamily->setTitle(family);
    setFontTypefacesFromFamily(family);
    const SelectionStart start = selectionStart();
    const text::Font base = fontForStyling();
    const std::optional<text::Font> converted = text::FontManager::shared().convertFontToFamily(base, family);
    if (start.valid && converted)
        m_textFontTypeface->selectItemWithRepresentedObject(converted->postScriptName());
    // If the font cannot be converted to the family, the old font is applied again and the text
    // keeps its look.
    applyStylingFont(converted.value_or(base), start);
}

void TextEditPanel::setTextTypeFaceAction(QObject* sender)
{
    auto* popUp = qobject_cast<IFFontPopUpButton*>(sender);
    if (!popUp || !m_textView)
        return;
    const QString faceName = popUp->currentData().toString();
    popUp->setTitle(popUp->title());
    const SelectionStart start = selectionStart();
    const text::Font base = fontForStyling();
    // The face name decides the new font; when no such face can be made, the base font stays.
    applyStylingFont(text::FontManager::shared().convertFontToFace(base, faceName).value_or(base), start);
}

void TextEditPanel::setTextSizeAction(QObject* sender)
{
    auto* box = qobject_cast<QComboBox*>(sender);
    if (!box || !m_textView)
        return;
    // Cleared before the size is applied, so that an editingFinished signal following the same
    // entry does not apply it again.
    box->setProperty("edited", false);
    const double size = box->currentText().trimmed().toDouble();
    if (!(size > 0))
        return;
    const SelectionStart start = selectionStart();
    applyStylingFont(text::FontManager::shared().convertFontToSize(fontForStyling(), size), start);
}

void TextEditPanel::setTextColorAction(QObject* sender)
{
    auto* well = qobject_cast<appkit::ColorWell*>(sender);
    if (!well || !m_textView)
        return;
    // Remembered too, so that a later font change without a selection keeps this colour in
    // setTypingAttributes().
    setSelectedFontColor(well->color());
    // As a colour change does: the selected text, or else what is typed next.
    m_textView->setTextColor(well->color());
}

void TextEditPanel::setTextAlignmentAction(QObject* sender)
{
    auto* control = qobject_cast<appkit::SegmentedControl*>(sender);
    if (!control || !m_textView || control->selectedSegment() < 0)
        return;
    const SelectionStart start = selectionStart();
    if (!start.valid)
        return;
    const auto alignment = text::TextAlignment(control->tagForSegment(control->selectedSegment()));
    // Alignment belongs to paragraphs: each block the range touches is changed whole, and a caret
    // with length 0 aligns the paragraph it stands in.
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(start.range.location);
    cursor.setPosition(start.range.end(), QTextCursor::KeepAnchor);
    QTextBlockFormat block;
    block.setAlignment(text::Typesetter::qtAlignment(alignment));
    cursor.mergeBlockFormat(block);
}

void TextEditPanel::toggleBackgroundColorAction(QObject* sender)
{
    if (!m_textView || !sender)
        return;
    // The state is read by property name, so the sender can be of any class; one without the
    // property counts as unchecked.
    m_textView->setBackgroundColor(sender->property("checked").toBool() ? grey(0.05) : grey(0.62));
}

// Brings the controls in line with the first character of the selection; a mixed selection shows
// only that character's style.
void TextEditPanel::textViewDidChangeSelection()
{
    const SelectionStart start = selectionStart();
    // At the end of the text the controls and the remembered font stay as they were, and
    // fontForStyling() and setTypingAttributes() go on using them.
    if (!start.valid)
        return;
    const QTextCharFormat format = charFormatAt(start.range.location);
    const text::Font font = fontAt(start.range.location);
    showFontInControls(font);
    m_textFontTypeface->selectItemWithRepresentedObject(font.postScriptName());
    setSelectedFont(font);
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    setSelectedFontColor(color);
    // Text without a colour of its own leaves the well as it was, though the remembered colour
    // becomes invalid.
    if (color.isValid())
        m_textColor->setColor(color);
    const QTextBlockFormat block = m_textView->document()->findBlock(start.range.location).blockFormat();
    const int alignment = block.hasProperty(QTextFormat::BlockAlignment)
                              ? int(text::TextDocumentBridge::alignmentForQtAlignment(block.alignment()))
                              : 0;
    // Stays -1 if no segment carries the paragraph's alignment, and then none is selected. A
    // paragraph with no alignment set is looked up under tag 0.
    int segment = -1;
    for (int i = 0; i < m_textAlignmentControl->segmentCount(); ++i) {
        if (m_textAlignmentControl->tagForSegment(i) == alignment)
            segment = i;
    }
    m_textAlignmentControl->setSelectedSegment(segment);
}

// Shows the style of the very first character, wherever the selection is; used after new text has
// been loaded. Empty text leaves the controls alone.
void TextEditPanel::updateSelectionInfo()
{
    if (textLength() == 0)
        return;
    const QTextCharFormat format = charFormatAt(0);
    showFontInControls(fontAt(0));
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        setSelectedFontColor(format.foreground().color());
        m_textColor->setColor(m_selectedFontColor);
    } else {
        foundation::logMessage("Textcolor is not set, default to black.\n");
        // The well shows black, but the remembered colour stays invalid, so typed text is not
        // given an explicit black.
        setSelectedFontColor(QColor());
        m_textColor->setColor(Qt::black);
    }
}

void TextEditPanel::setTextAttributedString(const text::AttributedString& string)
{
    // Builds the widgets if needed, so the text can be set before the sheet is first run.
    awakeFromNib();
    text::TextDocumentBridge::setDocumentText(*m_textView->document(), string);
    updateSelectionInfo();
}

text::AttributedString TextEditPanel::textAttributedString() const
{
    if (!m_textView)
        return {};
    return text::TextDocumentBridge::attributedStringFromDocument(*m_textView->document());
}

void TextEditPanel::setSelectedRange(text::Range range)
{
    awakeFromNib();
    const int length = textLength();
    // Both ends are clamped to the text. With 5 characters, location 3 and length 10 select 3 to
    // 5, and location 9 with length 2 leaves a caret at 5. A negative length counts as 0.
    const int location = std::clamp(range.location, 0, length);
    const int end = std::clamp(range.location + std::max(0, range.length), location, length);
    QTextCursor cursor = m_textView->textCursor();
    cursor.setPosition(location);
    // Keeping the anchor at the location makes the end the moving side of the selection.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
    // Told even when the selection was already there.
    textViewDidChangeSelection();
}

void TextEditPanel::setScaleFactor(double factor)
{
    awakeFromNib();
    // An unchanged factor needs no work; zero, negative and NaN factors are refused.
    if (factor == m_scaleFactor || !(factor > 0))
        return;
    m_scaleFactor = factor;
    m_textScroller->setScaleFactor(factor);
    m_textView->viewport()->update();
}

void TextEditPanel::beginSheetWithFormat(const QString&, QWidget* window, QObject* delegate,
                                         const QByteArray& didEndSelector, const QVariant& contextInfo)
{
    // The delegate, method name and context are kept until sheetDidEnd() reads them; a later call
    // replaces them.
    m_delegate = delegate;
    m_didEndSelector = didEndSelector;
    m_contextInfo = contextInfo;
    awakeFromNib();
    // The callback may come after the panel is gone; the guarded pointer is then null and the
    // result is dropped.
    QPointer<TextEditPanel> self(this);
    appkit::SheetPresenter::shared().beginSheet(m_window, window, [self](int returnCode) {
        if (self)
            self->sheetDidEnd(returnCode);
    });
    m_textView->setFocus();
}

void TextEditPanel::closeTextEditPanel(QObject* sender)
{
    if (!m_window)
        return;
    // Commit what is being typed: a size typed but not entered yet, then whatever has the focus.
    if (m_textSize && m_textSize->property("edited").toBool())
        setTextSizeAction(m_textSize);
    if (QWidget* focus = m_window->focusWidget())
        focus->clearFocus();
    // Only a sender tagged kOKTag gives that code; Cancel, Escape and a null sender give 0.
    const int returnCode = sender && sender->property("tag").toInt() == kOKTag ? kOKTag : 0;
    m_window->done(returnCode);
}

void TextEditPanel::sheetDidEnd(int returnCode)
{
    // A delegate destroyed in the meantime, or an empty method name, means that nobody is told.
    if (!m_delegate || m_didEndSelector.isEmpty())
        return;
    // The selector is a bare name: "didEnd" is looked up as "didEnd(TextEditPanel*,int,QVariant)".
    // Qt finds it only if it is a slot, a signal or marked Q_INVOKABLE, and only by its normalized
    // spelling.
    const QByteArray signature =
        QMetaObject::normalizedSignature(m_didEndSelector + "(TextEditPanel*,int,QVariant)");
    const int index = m_delegate->metaObject()->indexOfMethod(signature.constData());
    if (index < 0) {
        foundation::logMessage("%@ target does not respond to selector\n", {QStringLiteral("TextEditPanel")});
        return;
    }
    // A direct call runs the delegate before this returns, with the panel passed along so that its
    // text can be read there.
    m_delegate->metaObject()->method(index).invoke(m_delegate.data(), Qt::DirectConnection, Q_ARG(TextEditPanel*, this),
                                                    Q_ARG(int, returnCode), Q_ARG(QVariant, m_contextInfo));
}
