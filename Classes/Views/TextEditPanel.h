#pragma once
// The rich-text edit sheet: the user types and styles a text object's text in a zoomable rich-text
// view, with pop-ups for the font family and typeface, a size box, a colour well, an alignment
// control and the text area's background button, then OK or Cancel. The sheet never touches a text
// object: the editor hands it an attributed string, runs it on its window and, when it ends with
// OK (return code 1), reads the edited string back.
//
// Styling works on the text view's selection. Without a valid start (no text under the selection)
// the chosen style goes to the typing attributes only; a caret inside the text also styles only
// what is typed next; a longer selection is restyled. Moving the selection shows the style at its
// start. One sheet controller is kept by its editor and reused; the window is built once, and the
// zoom and background persist between runs. Main thread only.
#include "text/AttributedString.h"
#include "text/Font.h"
#include "text/Range.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariant>

#include <vector>

#include "IFScrollView.h"

class QComboBox;
class QDialog;
class QPushButton;
class QTextCharFormat;
class QWidget;
class IFFontPopUpButton;
class IFTextView;
namespace appkit {
class ColorWell;
class SegmentedControl;
}

class TextEditPanel : public QObject {
    Q_OBJECT
public:
    // The sheet's zoom pop-up: "10%" … "1600%", "100%" at start.
    static const std::vector<IFScrollView::ZoomEntry>& zoomTable();
    static constexpr int kZoomStartIndex = 4;
    // The point sizes the size box offers.
    static const std::vector<double>& pointSizes();
    // The OK button's tag: the sheet ends with it as its return code.
    static constexpr int kOKTag = 1;

    explicit TextEditPanel(QObject* parent = nullptr);
    ~TextEditPanel() override;

    // Builds the window once (done on first use otherwise) and sets up its controls.
    void awakeFromNib();

    void setTextAttributedString(const text::AttributedString& string);
    text::AttributedString textAttributedString() const;
    void setSelectedRange(text::Range range);
    // The size of the text box being edited; the sheet does not use it.
    void setTextFrameSize(QSizeF size) { m_textFrameSize = size; }

    // Runs the sheet modal to `window`. When it ends, `didEndSelector` is called on `delegate` as
    // `name(TextEditPanel*, int returnCode, QVariant contextInfo)`; a delegate without that method is
    // logged instead. The format argument is the caller's and is not used.
    void beginSheetWithFormat(const QString& format, QWidget* window, QObject* delegate,
                              const QByteArray& didEndSelector, const QVariant& contextInfo);

    double scaleFactor() const { return m_scaleFactor; }
    // The zoom of the text area (the scroll view's, whose pop-up follows it when it lists it).
    void setScaleFactor(double factor);

    text::Font selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const text::Font& font) { m_selectedFont = font; }
    double selectedFontSize() const { return m_selectedFontSize; }
    // Invalid: no colour.
    QColor selectedFontColor() const { return m_selectedFontColor; }
    void setSelectedFontColor(const QColor& color) { m_selectedFontColor = color; }
    // The typing attributes become the selected font and colour.
    void setTypingAttributes();
    // Rebuilds the typeface pop-up for a family (left empty for a family that is not installed).
    void setFontTypefacesFromFamily(const QString& family);

    // Controls (made by awakeFromNib).
    QDialog* textEditPanel() const;
    IFScrollView* textScroller() const { return m_textScroller; }
    IFTextView* textView() const { return m_textView; }
    QComboBox* textScrollerScale() const { return m_textScrollerScale; }
    IFFontPopUpButton* textFontFamily() const { return m_textFontFamily; }
    IFFontPopUpButton* textFontTypeface() const { return m_textFontTypeface; }
    QComboBox* textSize() const { return m_textSize; }
    appkit::ColorWell* textColor() const { return m_textColor; }
    appkit::SegmentedControl* textAlignmentControl() const { return m_textAlignmentControl; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public Q_SLOTS:
    // OK and Cancel: commits an edit in progress, then ends the sheet with 1 for a sender tagged 1
    // (its "tag" property), 0 otherwise.
    void closeTextEditPanel(QObject* sender);
    void setTextFamilyAction(QObject* sender);
    void setTextTypeFaceAction(QObject* sender);
    void setTextSizeAction(QObject* sender);
    void setTextColorAction(QObject* sender);
    void setTextAlignmentAction(QObject* sender);
    // The background becomes white 0.05 when the sender is checked, 0.62 when it is not.
    void toggleBackgroundColorAction(QObject* sender);
    void textViewDidChangeSelection();

private:
    struct SelectionStart {
        bool valid = false;
        text::Range range;
    };
    SelectionStart selectionStart() const;
    int textLength() const;
    QTextCharFormat charFormatAt(int index) const;
    text::Font fontAt(int index) const;
    text::Font fontForStyling() const;
    // Stores `font` as the selected font and applies it: to the typing attributes without a valid
    // start or with a caret, to the selected text otherwise.
    void applyStylingFont(const text::Font& font, const SelectionStart& start);
    void showFontInControls(const text::Font& font);
    void showSizeInControls(double size);
    void updateSelectionInfo();
    void sheetDidEnd(int returnCode);

    QPointer<QDialog> m_window;
    IFScrollView* m_textScroller = nullptr;
    IFTextView* m_textView = nullptr;
    QComboBox* m_textScrollerScale = nullptr;
    IFFontPopUpButton* m_textFontFamily = nullptr;
    IFFontPopUpButton* m_textFontTypeface = nullptr;
    QComboBox* m_textSize = nullptr;
    appkit::ColorWell* m_textColor = nullptr;
    appkit::SegmentedControl* m_textAlignmentControl = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    double m_scaleFactor = 1.0;
    text::Font m_selectedFont;
    double m_selectedFontSize = 0;
    QColor m_selectedFontColor;
    QSizeF m_textFrameSize;

    QPointer<QObject> m_delegate;
    QByteArray m_didEndSelector;
    QVariant m_contextInfo;
};
