/*
 * Gives callers the text of ORVELLE_VERSION through a plain function call.
 */
#include "UplorraInfo.h"

const char* UplorraVersionString()
{
    return ORVELLE_VERSION;
}
