// Text-mode streams as stdio cookie streams: line-end translation over a read-ahead of the
// file's bytes, and positions in characters that are mapped to file offsets by walking the file.
#include "files/text_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

namespace ce::files {
namespace {

constexpr char kEndOfFileMark = 0x1A;
constexpr int64_t kUnknown = -1;

struct TextFile {
    int fd = -1;
    bool append = false;
    char ahead[4096];  // bytes read from the file and not yet delivered: [begin, end)
    size_t begin = 0;
    size_t end = 0;
    int64_t position = 0;  // in characters; kUnknown after an append moved to the file's end
};

// Reads more bytes after the undelivered ones (moved to the front); false at the end of the
// file or on an error (errno set, not 0).
bool ReadAhead(TextFile& file) {
    size_t kept = file.end - file.begin;
    std::copy(file.ahead + file.begin, file.ahead + file.end, file.ahead);
    file.begin = 0;
    file.end = kept;
    for (;;) {
        ssize_t got = read(file.fd, file.ahead + kept, sizeof file.ahead - kept);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = 0;
            return false;
        }
        file.end += static_cast<size_t>(got);
        return true;
    }
}

// Gives the read-ahead back to the file, so that its offset is the next character's again.
bool DropReadAhead(TextFile& file) {
    off_t unread = static_cast<off_t>(file.end - file.begin);
    file.begin = file.end = 0;
    return unread == 0 || lseek(file.fd, -unread, SEEK_CUR) >= 0;
}

// Walks the file from its start to the byte where character `wanted` begins (a CR LF pair is one
// character). Returns that byte's offset, or the file's size when it has fewer characters;
// counted receives how many characters lie before the returned offset. -1 on a read error.
int64_t WalkTo(int fd, int64_t wanted, int64_t& counted) {
    char chunk[4096];
    int64_t offset = 0;
    bool afterCr = false;
    counted = 0;
    for (;;) {
        ssize_t got = pread(fd, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) return offset;
        for (ssize_t i = 0; i < got; ++i, ++offset) {
            bool pairEnd = afterCr && chunk[i] == '\n';
            afterCr = chunk[i] == '\r';
            if (pairEnd) continue;
            if (counted == wanted) return offset;
            ++counted;
        }
    }
}

int64_t Position(TextFile& file) {
    if (file.position == kUnknown) {
        // Appending leaves the file's offset at its end.
        int64_t counted = 0;
        if (WalkTo(file.fd, std::numeric_limits<int64_t>::max(), counted) < 0) return kUnknown;
        file.position = counted;
    }
    return file.position;
}

ssize_t ReadText(void* cookie, char* out, size_t size) {
    TextFile& file = *static_cast<TextFile*>(cookie);
    size_t given = 0;
    bool failed = false;
    while (given < size) {
        if (file.begin == file.end && !ReadAhead(file)) {
            failed = errno != 0;
            break;
        }
        char c = file.ahead[file.begin];
        if (c == kEndOfFileMark) break;  // stays ahead: every later read ends here too
        // A CR at the end of the read-ahead needs the next byte to know whether a pair ends.
        if (c == '\r' && file.begin + 1 == file.end && !ReadAhead(file) && errno != 0) {
            failed = true;
            break;
        }
        bool pair = c == '\r' && file.begin + 1 < file.end && file.ahead[file.begin + 1] == '\n';
        out[given++] = pair ? '\n' : c;
        file.begin += pair ? 2 : 1;
    }
    if (given == 0 && failed) return -1;
    if (file.position != kUnknown) file.position += static_cast<int64_t>(given);
    return static_cast<ssize_t>(given);
}

ssize_t WriteText(void* cookie, const char* data, size_t size) {
    TextFile& file = *static_cast<TextFile*>(cookie);
    if (!DropReadAhead(file)) return 0;
    std::string bytes;
    bytes.reserve(size + size / 8);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') bytes += '\r';
        bytes += data[i];
    }
    for (size_t done = 0; done < bytes.size();) {
        ssize_t put = write(file.fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;  // stdio takes 0 for a failed write
        done += static_cast<size_t>(put);
    }
    if (file.append) {
        file.position = kUnknown;
    } else if (file.position != kUnknown) {
        file.position += static_cast<int64_t>(size);
    }
    return static_cast<ssize_t>(size);
}

int SeekText(void* cookie, off64_t* offset, int whence) {
    TextFile& file = *static_cast<TextFile*>(cookie);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = Position(file);
    } else if (whence == SEEK_END) {
        if (WalkTo(file.fd, std::numeric_limits<int64_t>::max(), base) < 0) base = kUnknown;
    } else if (whence != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    if (base == kUnknown) return -1;
    int64_t target = base + *offset;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    // Asking where the stream is (ftell) keeps the read-ahead.
    if (target != file.position) {
        int64_t counted = 0;
        int64_t at = WalkTo(file.fd, target, counted);
        if (at < 0) return -1;
        // Past the end, characters and bytes are one to one.
        if (lseek(file.fd, at + (target - counted), SEEK_SET) < 0) return -1;
        file.begin = file.end = 0;
        file.position = target;
    }
    *offset = target;
    return 0;
}

int CloseText(void* cookie) {
    auto* file = static_cast<TextFile*>(cookie);
    int result = close(file->fd);
    delete file;
    return result == 0 ? 0 : EOF;
}

}  // namespace

FILE* OpenTextStream(int fd, const char* stdioMode, bool append) {
    auto* file = new TextFile;
    file->fd = fd;
    file->append = append;
    FILE* stream = fopencookie(file, stdioMode, {ReadText, WriteText, SeekText, CloseText});
    if (stream == nullptr) delete file;
    return stream;
}

}  // namespace ce::files
