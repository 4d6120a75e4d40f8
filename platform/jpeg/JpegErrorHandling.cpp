#include "JpegErrorHandling.h"

#include <jerror.h>

namespace jpegcodec::detail {

namespace {

void jumpBack(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings that say the pixels are not what the file was meant to hold.
bool meansDamagedData(int code)
{
    switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void emitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;  // trace output
    if (meansDamagedData(cinfo->err->msg_code))
        jumpBack(cinfo);
    // Other warnings (an unknown JFIF revision, a malformed ICC segment) leave the pixels intact.
    cinfo->err->num_warnings++;
}

void outputNothing(j_common_ptr)
{
    // libjpeg's default prints to standard error; messages reach the caller through the error text.
}

}  // namespace

jpeg_error_mgr* installErrorManager(ErrorManager& manager)
{
    jpeg_error_mgr* pub = jpeg_std_error(&manager.pub);
    pub->error_exit = jumpBack;
    pub->emit_message = emitMessage;
    pub->output_message = outputNothing;
    manager.message[0] = '\0';
    return pub;
}

}  // namespace jpegcodec::detail
