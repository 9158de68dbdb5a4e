// SHLoadImageFile: a GIF or JPEG file of the device as a 32-bit bitmap.
#include <ce/handheld.h>
#include <ce/shell.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/host_file.h"
#include "gdi/gdi_object.h"
#include "images/image_decoder.h"

namespace {

// The platform's ERROR_BAD_FORMAT: the file is not a picture it can read.
constexpr DWORD kErrorBadFormat = 11;

// Picture files of the handheld are small; anything larger is not one of them.
constexpr off_t kMaxImageFileBytes = 32 * 1024 * 1024;

// The whole picture file; never waits on something that is not a regular file.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& out) {
    DWORD error = ERROR_SUCCESS;
    int fd = ce::files::OpenHostFile(path, O_RDONLY, 0, false, error);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= kMaxImageFileBytes;
    if (ok) out.resize(static_cast<size_t>(st.st_size));
    for (size_t done = 0; ok && done < out.size();) {
        ssize_t got = read(fd, out.data() + done, out.size() - done);
        if (got < 0 && errno == EINTR) continue;
        ok = got > 0;
        done += ok ? static_cast<size_t>(got) : 0;
    }
    close(fd);
    return ok;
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
    if (!ReadPictureFile(hostPath, bytes)) {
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
