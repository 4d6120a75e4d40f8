/*
 * Hands out ORVELLE_VERSION as a C string through one function.
 */
#include "OrvelleInfo.h"

const char* OrvelleVersionString()
{
    return ORVELLE_VERSION;
}
