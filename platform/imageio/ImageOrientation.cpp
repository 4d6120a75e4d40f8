/*
 * Turns stored pixels upright for orientation codes 2 to 8 with at most one mirroring and one
 * turn, keeping the colour space; other codes and null images come back unchanged.
 */
#include "ImageOrientation.h"

#include <QTransform>

namespace imageio {

gfx::Image ImageOrientation::upright(const gfx::Image& stored, int orientation)
{
    if (stored.isNull() || orientation <= 1 || orientation > 8)
        return stored;
    QImage image = stored.qimage();
    // Mirroring first, then a turn clockwise: 2 and 4 mirror, 5 and 7 mirror and turn, 3, 6 and 8 turn.
    if (orientation == 2 || orientation == 5 || orientation == 7)
        image = image.mirrored(true, false);
    else if (orientation == 4)
        image = image.mirrored(false, true);
    int turn = 0;
    switch (orientation) {
    case 3: turn = 180; break;
    case 5: turn = 270; break;
    case 6: turn = 90; break;
    case 7: turn = 90; break;
    case 8: turn = 270; break;
    default: break;
    }
    // Code 6 turns a 400 by 300 picture by 90 degrees into 300 by 400; codes 2 and 4 leave `turn`
    // at 0.
    if (turn != 0)
        image = image.transformed(QTransform().rotate(turn));
    return gfx::Image(image, stored.colorSpace());
}

}  // namespace imageio
