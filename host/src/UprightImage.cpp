/*
 * Leaves turning a stored picture upright to the image layer.
 */
#include "UprightImage.h"

#include "imageio/ImageOrientation.h"

gfx::Image UprightImage::apply(const gfx::Image& stored, int orientation)
{
    return imageio::ImageOrientation::upright(stored, orientation);
}
