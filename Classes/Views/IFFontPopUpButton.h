#pragma once
// The font pop-ups of the text sheet and the inspectors: a pop-up that can show a title none of
// its items has (a font family the menu does not list), besides selecting by title or by an item's
// represented object.
#include <QComboBox>

class IFFontPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit IFFontPopUpButton(QWidget* parent = nullptr);

    // What the pop-up shows: the selected item's title, or the title set without an item.
    QString title() const;
    // A null title changes nothing; otherwise the pop-up shows it, whether or not an item has it.
    void setTitle(const QString& title);
    // Shows the title, then selects the item with that title (none when there is none).
    void selectItemWithTitle(const QString& title);
    // The first item whose represented object (item data) equals `object`: shows its title and
    // selects it; nothing changes when there is none.
    void selectItemWithRepresentedObject(const QVariant& object);
};
