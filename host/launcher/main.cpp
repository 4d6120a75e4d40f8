// The `orvelle` executable: the program proper is the library OrvelleHost (host/src/HostMain.cpp).
#include "foundation/ProcessEnd.h"
#include "foundation/StageTimes.h"

extern "C" int OrvelleHostMain(int* argc, char** argv);

int main(int argc, char** argv)
{
    foundation::StageTimes::begin();
    const int status = OrvelleHostMain(&argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers the process ends the ordinary way, so that they check what is left at exit.
    return status;
#else
    // Everything the program writes is written by now: its files are closed and its preferences were
    // synchronised when its plug-ins were deactivated, inside the program's own main. What an ordinary
    // exit would add (destroying the static objects of some 130 libraries, joining idle worker threads)
    // only delays the end, by over ten milliseconds; only buffered output is left to flush.
    foundation::ProcessEnd::endNow(status);
#endif
}
