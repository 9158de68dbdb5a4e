// JPEG pictures through libjpeg-turbo. Its errors jump back here instead of ending the
// process, and its warnings are kept quiet.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "images/image_decoder.h"

namespace ce::images {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
};

[[noreturn]] void OnError(j_common_ptr info) {
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// A file that ends early is a warning to the library, which fills the rest in grey; to the
// handheld it is a broken picture. Other warnings are kept quiet.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) info->err->error_exit(info);
}

// Progressive files may hold any number of scans; a malicious one with thousands of tiny
// scans takes ages to decode, so stop early.
constexpr int kMaxScans = 500;

struct ProgressGuard {
    jpeg_progress_mgr base;
};

void OnProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        info->err->msg_code = JERR_BAD_SCAN_SCRIPT;
        info->err->error_exit(info);
    }
}

// Everything that must survive a longjmp lives here, outside the jumping function's locals.
struct JpegJob {
    jpeg_decompress_struct info;
    ErrorManager errors;
    ProgressGuard progress;
    ce::gdi::Bitmap picture;
    std::vector<uint8_t> cmykRow;
};

bool Run(JpegJob& job, const uint8_t* data, size_t size) {
    jpeg_decompress_struct& info = job.info;
    if (setjmp(job.errors.escape) != 0) return false;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        info.image_height > static_cast<JDIMENSION>(kMaxImageSide) ||
        static_cast<int64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
        return false;
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    info.mem->max_memory_to_use = 256L * 1024 * 1024;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) return false;
    int width = static_cast<int>(info.output_width);
    int height = static_cast<int>(info.output_height);
    if (!job.picture.Allocate(width, height)) return false;
    if (cmyk) job.cmykRow.resize(static_cast<size_t>(width) * 4);
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = cmyk ? job.cmykRow.data() : reinterpret_cast<JSAMPROW>(job.picture.Row(y));
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
        ce::gdi::Pixel* out = job.picture.Row(y);
        if (cmyk) {
            // Adobe files store inverted CMYK: each channel times K gives the colour.
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &job.cmykRow[static_cast<size_t>(x) * 4];
                uint32_t r = p[0] * p[3] / 255, g = p[1] * p[3] / 255, b = p[2] * p[3] / 255;
                out[x] = (r << 16) | (g << 8) | b;
            }
        } else {
            for (int x = 0; x < width; ++x) out[x] &= 0x00FFFFFF;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, ce::gdi::Bitmap& out) {
    if (data == nullptr || size < 4) return false;
    auto job = std::make_unique<JpegJob>();
    job->info.err = jpeg_std_error(&job->errors.base);
    job->errors.base.error_exit = OnError;
    job->errors.base.emit_message = OnMessage;
    if (setjmp(job->errors.escape) != 0) {
        jpeg_destroy_decompress(&job->info);
        return false;
    }
    jpeg_create_decompress(&job->info);
    job->progress.base.progress_monitor = OnProgress;
    job->info.progress = &job->progress.base;
    bool ok = Run(*job, data, size);
    jpeg_destroy_decompress(&job->info);
    if (ok) out = std::move(job->picture);
    return ok;
}

}  // namespace ce::images
