#pragma once
// One installed font face as fontconfig describes it.
#include <QString>

namespace text {

struct FontFace {
    QString postScriptName;  // "DejaVuSans-Bold"
    QString familyName;      // "DejaVu Sans"
    QString styleName;       // "Bold"
    QString fileName;
    int index = 0;           // face index inside a collection file
    int weight = 80;         // fontconfig weight: 80 regular, 200 bold
    int slant = 0;           // fontconfig slant: 0 roman, 100 italic, 110 oblique
    int width = 100;         // fontconfig width: 100 normal, 75 condensed

    bool isNull() const { return familyName.isEmpty(); }
    bool isBold() const { return weight >= 180; }  // semibold (180) and heavier
    bool isItalic() const { return slant != 0; }
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

}  // namespace text
