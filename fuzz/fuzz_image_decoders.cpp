// Feeds arbitrary bytes to the picture decoders (GIF and JPEG), through the signature
// dispatch and to each decoder directly, so that both see inputs of every shape.
#include <cstddef>
#include <cstdint>

#include "../handheld/client/images/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ce::gdi::Bitmap picture;
    if (ce::images::DecodeImage(data, size, picture)) {
        // A decoded picture must be whole: touch its first and last pixels.
        volatile uint32_t sink =
            picture.Row(0)[0] ^ picture.Row(picture.Height() - 1)[picture.Width() - 1];
        (void)sink;
    }
    if (size > 0) {
        // Half the inputs go to the decoder the first byte does not announce.
        ce::gdi::Bitmap other;
        if ((data[0] & 1) != 0) {
            ce::images::DecodeGif(data, size, other);
        } else {
            ce::images::DecodeJpeg(data, size, other);
        }
    }
    return 0;
}
