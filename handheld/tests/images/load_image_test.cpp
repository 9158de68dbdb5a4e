// SHLoadImageFile and the decoders behind it: GIF first frames (palette, transparent index,
// interlacing, a frame smaller than the screen), JPEG colour and grey, and broken files.
#include <gtest/gtest.h>

#include <ce/gdi.h>
#include <ce/handheld.h>
#include <ce/shell.h>
#include <ce/wstring.h>

#include "../../client/images/image_decoder.h"
#include "picture_writer.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes small pictures into a temporary device's file system, loads them with SHLoadImageFile and
// reads the pixels back through a memory DC. SetUp creates the Items directory and points the
// library at the device root, HostPath gives the host name of a file in it, and Loaded holds one
// loaded picture with its DC. GIF pixels are compared exactly, because the tests choose each
// palette index, while JPEG colours get a tolerance. The last test skips the files and hands byte
// arrays straight to the decoders.
const std::vector<GifColorType> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
// The same four colours as kPalette in the same order, as COLORREFs. Change both together, since
// the tests look up expected colours here by palette index.
const COLORREF kPaletteColors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                   RGB(255, 255, 255)};

class LoadImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The name depends only on the process, so tests in one run share it, and the removal in
        // TearDown is what gives the next test an empty directory.
        root_ = fs::temp_directory_path() / ("images_device_" + std::to_string(::getpid()));
        // The device's root directory is "fs" on the host, so \Items\000.gif is the file
        // fs/Items/000.gif.
        fs::create_directories(root_ / "fs" / "Items");
        ce::SetDeviceRoot(root_.string());
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string HostPath(const std::string& name) {
        return (root_ / "fs" / "Items" / name).string();
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Binary mode keeps the bytes as given, and the unnamed stream closes with this statement,
        // so the file is complete before anything loads it.
        std::ofstream(HostPath(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes(const std::string& name) {
        std::ifstream in(HostPath(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // A picture's pixels through a memory DC, as the product reads them.
    struct Loaded {
        HBITMAP bitmap = nullptr;
        HDC dc = nullptr;
        HGDIOBJ old = nullptr;
        BITMAP info{};
        // A failed load leaves the DC null and info zeroed; the destructor then has nothing to
        // undo, and the test checks bitmap before using At.
        explicit Loaded(const char16_t* path) : bitmap(SHLoadImageFile(path)) {
            if (bitmap == nullptr) return;
            GetObjectW(bitmap, sizeof(info), &info);
            dc = CreateCompatibleDC(nullptr);
            old = SelectObject(dc, bitmap);
        }
        ~Loaded() {
            if (bitmap == nullptr) return;
            // The old bitmap goes back first because a bitmap still selected in a DC cannot be
            // deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    };

    // Builds a 10 x 10 pattern where the index is (x + y) % 4, so neighbouring rows differ and
    // misplaced rows show. An interlaced GIF stores row 8 second; left at row 1, its first pixel
    // would have index 0 where 1 is expected.
    static picturetest::GifPicture Diagonals(bool interlaced) {
        picturetest::GifPicture picture;
        picture.palette = kPalette;
        picture.interlaced = interlaced;
        picture.transparentIndex = 3;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x)
                picture.indexes.push_back(static_cast<uint8_t>((x + y) % 4));
        }
        return picture;
    }

    fs::path root_;
};

TEST_F(LoadImageTest, GifFirstFrameWithTransparentIndexShownAsItsColour) {
    // Both passes write the same file name; the Loaded of the first pass is destroyed before the
    // file is written again.
    for (bool interlaced : {false, true}) {
        ASSERT_TRUE(picturetest::WriteGif(HostPath("000.gif"), Diagonals(interlaced)));
        Loaded p(u"\\Items\\000.gif");
        ASSERT_NE(p.bitmap, nullptr) << interlaced;
        EXPECT_EQ(p.info.bmWidth, 10);
        EXPECT_EQ(p.info.bmHeight, 10);
        // A non-null bmBits shows that the result is a DIB section whose pixels can be read
        // directly.
        EXPECT_NE(p.info.bmBits, nullptr);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Wherever (x + y) % 4 is 3 the pixel has the transparent index, and it must still
                // come out as that entry's white.
                ASSERT_EQ(p.At(x, y), kPaletteColors[(x + y) % 4])
                    << "interlaced " << interlaced << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(LoadImageTest, GifFrameSmallerThanTheScreenSitsOnTheBackgroundColour) {
    picturetest::GifPicture picture;
    picture.palette = kPalette;
    // The 3 x 2 frame at (2, 1) covers columns 2 to 4 and rows 1 to 2 of a 6 x 5 screen. The
    // bitmap must take the size of the screen, not of the frame.
    picture.screenWidth = 6;
    picture.screenHeight = 5;
    picture.left = 2;
    picture.top = 1;
    picture.width = 3;
    picture.height = 2;
    picture.backgroundIndex = 2;
    // Row by row: the upper frame row is red, the lower one green.
    picture.indexes = {0, 0, 0, 1, 1, 1};
    ASSERT_TRUE(picturetest::WriteGif(HostPath("small.gif"), picture));
    Loaded p(u"\\items\\SMALL.GIF");  // device paths ignore case
    ASSERT_NE(p.bitmap, nullptr);
    EXPECT_EQ(p.info.bmWidth, 6);
    EXPECT_EQ(p.info.bmHeight, 5);
    EXPECT_EQ(p.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(p.At(2, 1), RGB(255, 0, 0));
    // The last pixel of the frame; the two checks after it look one pixel to the right and one
    // below, where the blue background must show.
    EXPECT_EQ(p.At(4, 2), RGB(0, 255, 0));
    EXPECT_EQ(p.At(5, 2), RGB(0, 0, 255));
    EXPECT_EQ(p.At(2, 3), RGB(0, 0, 255));
}

TEST_F(LoadImageTest, JpegColourAndGrey) {
    // 16 x 16: red on the left half, blue on the right (whole 8 x 8 blocks, so the colours
    // survive compression almost exactly).
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Both arms spell out the type because a bare braced list cannot be an operand of the
            // conditional operator.
            rgb.insert(rgb.end(), x < 8 ? std::initializer_list<uint8_t>{255, 0, 0}
                                        : std::initializer_list<uint8_t>{0, 0, 255});
        }
    }
    WriteBytes("tvf.jpg", picturetest::EncodeJpeg(16, 16, 3, rgb));
    std::vector<uint8_t> grey(8 * 8, 100);
    WriteBytes("grey.jpg", picturetest::EncodeJpeg(8, 8, 1, grey));

    Loaded colour(u"\\Items\\tvf.jpg");
    ASSERT_NE(colour.bitmap, nullptr);
    EXPECT_EQ(colour.info.bmWidth, 16);
    auto near = [](COLORREF got, COLORREF want) {
        // JPEG is lossy, so each channel may be off by up to 8: a red of 255 passes from 247. The
        // channel values are promoted to int, so the difference can go negative before abs.
        return std::abs(GetRValue(got) - GetRValue(want)) <= 8 &&
               std::abs(GetGValue(got) - GetGValue(want)) <= 8 &&
               std::abs(GetBValue(got) - GetBValue(want)) <= 8;
    };
    // The two points lie in the first and the last 8 x 8 block, away from the border between the
    // colours.
    EXPECT_PRED2(near, colour.At(2, 2), RGB(255, 0, 0));
    EXPECT_PRED2(near, colour.At(13, 13), RGB(0, 0, 255));
    // The unused fourth byte of every pixel is zero, as the blend routines expect.
    const auto* bits = static_cast<const uint32_t*>(colour.info.bmBits);
    for (int i = 0; i < 16 * 16; ++i) ASSERT_EQ(bits[i] >> 24, 0u) << i;

    Loaded g(u"\\Items\\grey.jpg");
    ASSERT_NE(g.bitmap, nullptr);
    // The single grey channel must be spread evenly over red, green and blue.
    EXPECT_PRED2(near, g.At(4, 4), RGB(100, 100, 100));
}

TEST_F(LoadImageTest, MissingEmptyTruncatedAndForeignFilesGiveNull) {
    ASSERT_TRUE(picturetest::WriteGif(HostPath("good.gif"), Diagonals(false)));
    // The valid file is read back so the broken ones can be cut from real data.
    std::vector<uint8_t> gif = ReadBytes("good.gif");
    std::vector<uint8_t> rgb(16 * 16 * 3, 128);
    std::vector<uint8_t> jpeg = picturetest::EncodeJpeg(16, 16, 3, rgb);

    WriteBytes("empty.gif", {});
    WriteBytes("half.gif", std::vector<uint8_t>(gif.begin(), gif.begin() + gif.size() / 2));
    // Thirteen bytes are the GIF signature and the screen descriptor, so the file ends before any
    // frame.
    WriteBytes("header.gif", std::vector<uint8_t>(gif.begin(), gif.begin() + 13));
    WriteBytes("half.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    WriteBytes("text.gif", {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> noisy = jpeg;
    // Starting at byte 20 spares the JPEG signature, so the file is still recognised. XOR with a
    // non-zero value changes every byte it hits: 20, 27, 34 and so on.
    for (size_t i = 20; i < noisy.size(); i += 7) noisy[i] ^= 0x5A;
    WriteBytes("noisy.jpg", noisy);
    // A directory with a picture's name exists but has no bytes to decode.
    fs::create_directories(root_ / "fs" / "Items" / "folder.gif");

    for (const char16_t* path :
         {u"\\Items\\missing.gif", u"\\Items\\empty.gif", u"\\Items\\half.gif",
          u"\\Items\\header.gif", u"\\Items\\half.jpg", u"\\Items\\text.gif",
          u"\\Items\\folder.gif", u"\\..\\..\\etc\\passwd", u""}) {
        EXPECT_EQ(SHLoadImageFile(path), nullptr) << ce::ToUtf8(path);
    }
    EXPECT_EQ(SHLoadImageFile(nullptr), nullptr);
    // Corrupted data may decode to something or to nothing, but never crash.
    HBITMAP b = SHLoadImageFile(u"\\Items\\noisy.jpg");
    // The caller owns a loaded bitmap, so one that did decode has to be deleted.
    if (b != nullptr) DeleteObject(b);
}

TEST(ImageDecoderTest, RecognisesFormatsBySignatureOnly) {
    using ce::images::DetectFormat;
    using ce::images::ImageFormat;
    const uint8_t gif87[] = {'G', 'I', 'F', '8', '7', 'a'};
    const uint8_t gif89[] = {'G', 'I', 'F', '8', '9', 'a', 0};
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(DetectFormat(gif87, sizeof(gif87)), ImageFormat::Gif);
    EXPECT_EQ(DetectFormat(gif89, sizeof(gif89)), ImageFormat::Gif);
    EXPECT_EQ(DetectFormat(jpeg, sizeof(jpeg)), ImageFormat::Jpeg);
    EXPECT_EQ(DetectFormat(png, sizeof(png)), ImageFormat::Unknown);
    // With a length of 5 the sixth signature byte is out of reach, so five matching bytes are not
    // enough.
    EXPECT_EQ(DetectFormat(gif87, 5), ImageFormat::Unknown);
    EXPECT_EQ(DetectFormat(nullptr, 10), ImageFormat::Unknown);
    ce::gdi::Bitmap out;
    // A signature alone passes detection but holds no picture, so decoding must fail and leave the
    // output bitmap empty.
    EXPECT_FALSE(ce::images::DecodeImage(gif89, sizeof(gif89), out));
    EXPECT_FALSE(ce::images::DecodeImage(jpeg, sizeof(jpeg), out));
    EXPECT_TRUE(out.Empty());
}

}  // namespace
