/*
 * Returns the ORVELLE_VERSION that the framework itself was compiled with.
 */
#include "CanvoraInfo.h"

const char* CanvoraVersionString()
{
    return ORVELLE_VERSION;
}
