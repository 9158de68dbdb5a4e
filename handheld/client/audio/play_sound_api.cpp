// PlaySoundW: the sound's image goes to the device server in a descriptor (a memfd holding an
// in-memory image, or the sound file opened for reading), where it is checked, recorded and,
// while the screen is shown, heard. An in-memory image is as long as its RIFF header says; that
// many bytes are copied and no more.
#include "server_link/thread_link.h"

#include <ce/handheld.h>
#include <ce/threads.h>
#include <ce/wave.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

using proto::MessageId;

constexpr DWORD kKnownFlags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_FILENAME;
constexpr size_t kRiffPreamble = 8;  // "RIFF" and the length of what follows

// A descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The bytes of an in-memory image: 8 plus what its RIFF header says follows, when that is a
// length a sound may have; 0 otherwise.
uint64_t StatedLength(const void* image) {
    unsigned char preamble[kRiffPreamble];
    std::memcpy(preamble, image, sizeof preamble);
    if (std::memcmp(preamble, "RIFF", 4) != 0) return 0;
    uint64_t rest = uint64_t{preamble[4]} | uint64_t{preamble[5]} << 8 |
                    uint64_t{preamble[6]} << 16 | uint64_t{preamble[7]} << 24;
    uint64_t length = rest + kRiffPreamble;
    return length <= proto::kMaxSoundImage ? length : 0;
}

int MemoryImage(const void* image, uint64_t& size) {
    size = StatedLength(image);
    if (size == 0) return -1;
    int fd = memfd_create("sound", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const auto* bytes = static_cast<const unsigned char*>(image);
    for (uint64_t done = 0; done < size;) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<uint64_t>(n);
    }
    return fd;
}

int FileImage(LPCWSTR path, uint64_t& size, DWORD& error) {
    std::string host;
    if (!ce::MapDevicePath(path, host, error)) return -1;
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) close(fd);
        error = ERROR_FILE_NOT_FOUND;
        return -1;
    }
    size = static_cast<uint64_t>(info.st_size);
    if (size > proto::kMaxSoundImage) {
        close(fd);
        error = ERROR_INVALID_DATA;
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
    if ((flags & ~kKnownFlags) != 0 || (flags & SND_MEMORY && flags & SND_FILENAME)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD lastError = GetLastError();
    ce::window::ThreadLink* link = ce::window::ThreadLink::Get();
    SetLastError(lastError);
    if (link == nullptr) return Fail(ERROR_SERVICE_NOT_ACTIVE);
    if (sound == nullptr) {
        uint32_t error = 0;
        link->RequestValue<MessageId::StopSound>(proto::Zeroed<proto::Empty>(), 0, &error);
        return error == 0 ? TRUE : Fail(error);
    }

    auto request = proto::Zeroed<proto::PlaySound>();
    request.flags = flags;
    DWORD error = ERROR_INVALID_DATA;
    Descriptor image(flags & SND_MEMORY ? MemoryImage(sound, request.size)
                                        : FileImage(sound, request.size, error));
    if (image.get() < 0) return Fail(error);
    proto::Result result{};
    if (!link->RequestWithFd<MessageId::PlaySound>(request, image.get(), result)) {
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    }
    if (result.error != 0) return Fail(result.error);
    // A sound heard on the host plays for its length; the caller waits for it unless it asked
    // not to.
    if (!(flags & SND_ASYNC) && result.value > 0) Sleep(static_cast<DWORD>(result.value));
    return TRUE;
}
