// SHLoadImageFile: a GIF or JPEG file of the device as a 32-bit bitmap.
#include <ce/handheld.h>
#include <ce/shell.h>

#include <fstream>
#include <vector>

#include "gdi/gdi_object.h"
#include "images/image_decoder.h"

namespace {

// Picture files of the handheld are small; anything larger is not one of them.
// The platform's ERROR_BAD_FORMAT: the file is not a picture it can read.
constexpr DWORD kErrorBadFormat = 11;

constexpr std::streamoff kMaxImageFileBytes = 32 * 1024 * 1024;

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxImageFileBytes) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

}  // namespace

extern "C" HBITMAP SHLoadImageFile(LPCWSTR path) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string devicePath(path);
    std::string hostPath;
    DWORD error = ERROR_SUCCESS;
    if (!ce::MapDevicePath(devicePath, hostPath, error)) {
        SetLastError(error);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadHostFile(hostPath, bytes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto bitmap = std::make_shared<ce::gdi::BitmapObject>();
    if (!ce::images::DecodeImage(bytes.data(), bytes.size(), bitmap->pixels)) {
        SetLastError(kErrorBadFormat);
        return nullptr;
    }
    // Loaded pictures are DIB sections: their pixels can be read directly.
    bitmap->dibSection = true;
    BITMAPINFOHEADER& h = bitmap->header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = bitmap->pixels.Width();
    h.biHeight = -bitmap->pixels.Height();
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(bitmap->pixels.RowBytes() * bitmap->pixels.Height());
    return static_cast<HBITMAP>(ce::gdi::InsertObject(bitmap));
}
