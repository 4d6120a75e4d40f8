#include "IFFontPopUpButton.h"

IFFontPopUpButton::IFFontPopUpButton(QWidget* parent)
    : QComboBox(parent)
{
    // A title without an item is shown like any other title, not greyed as a hint.
    QPalette shown = palette();
    shown.setColor(QPalette::PlaceholderText, shown.color(QPalette::ButtonText));
    setPalette(shown);
}

QString IFFontPopUpButton::title() const
{
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void IFFontPopUpButton::setTitle(const QString& title)
{
    if (title.isNull())
        return;
    // The displayed item is not one of the menu's: the platform's pop-up shows it as its title.
    setPlaceholderText(title);
    setCurrentIndex(-1);
}

void IFFontPopUpButton::selectItemWithTitle(const QString& title)
{
    setTitle(title);
    const int index = findText(title, Qt::MatchExactly);
    if (index >= 0)
        setCurrentIndex(index);
}

void IFFontPopUpButton::selectItemWithRepresentedObject(const QVariant& object)
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i) == object) {
            selectItemWithTitle(itemText(i));
            return;
        }
    }
}
