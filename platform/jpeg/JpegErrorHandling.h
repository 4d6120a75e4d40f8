#pragma once

// The error manager every libjpeg call of the codec runs under. libjpeg reports errors by calling a
// function that must not return; this one jumps back to the setjmp of the plain function that made the
// libjpeg calls, with the message kept, so a bad file never ends the process. Warnings that mean the
// data is damaged or cut short jump back too: the decoder would otherwise carry on with grey rows.
//
// Functions that call setjmp keep every C++ object with a destructor out of their frame: longjmp skips
// destructors.

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace jpegcodec::detail {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installs the handlers on `manager` and returns the pointer to store in cinfo.err.
jpeg_error_mgr* installErrorManager(ErrorManager& manager);

}  // namespace jpegcodec::detail
