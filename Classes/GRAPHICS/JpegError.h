#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace navarel {

// libjpeg's error handling for a decoder or an encoder: an error exits by a
// longjmp to the point the caller set with setjmp(error.jump), and warnings
// are not printed. The caller's frame between the setjmp and libjpeg must
// hold plain data only, so the jump skips no destructor.
struct CJpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The error exit of CJpegError.
inline void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<CJpegError*>(info->err)->jump, 1);
}

inline void OnJpegMessage(j_common_ptr)
{
}

}  // namespace navarel
