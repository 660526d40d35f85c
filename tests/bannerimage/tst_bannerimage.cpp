// The banner decoder against the real banner, damaged copies of it, other
// files, and small pictures encoded here with libjpeg in several layouts.

#include "launcher/bannerimage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <jpeglib.h>

using tarnelo::BannerImage;
using tarnelo::decodeJpeg;

namespace {

// Four layouts encodeJpeg can write. Full444 forces full-resolution chroma. Subsampled420 keeps
// libjpeg's default sampling. Progressive keeps that sampling and adds a progressive scan script.
// Grey writes a single component.
enum class Encoding { Full444, Subsampled420, Progressive, Grey };

// libjpeg's compressor writing into memory; frees both on scope exit.
struct JpegEncoder {
    // Filled by jpeg_set_defaults and by the sampling changes in encodeJpeg; err must point at
    // errors before jpeg_create_compress runs.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Because it starts null, libjpeg allocates and grows this buffer itself and sets size when
    // compression finishes; the destructor frees it with std::free to match.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;

    JpegEncoder()
    {
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
    }
    // A copy would make two objects destroy the same compressor and free the same buffer.
    JpegEncoder(const JpegEncoder &) = delete;
    JpegEncoder &operator=(const JpegEncoder &) = delete;
    ~JpegEncoder()
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

// Converts the picture to one byte per pixel for Grey or three for the rest, so each scanline is
// exactly the row libjpeg expects, then writes one row at a time at quality 95.
QByteArray encodeJpeg(const QImage &picture, Encoding encoding)
{
    const bool grey = encoding == Encoding::Grey;
    const QImage pixels = picture.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    JpegEncoder jpeg;
    jpeg.info.image_width = JDIMENSION(pixels.width());
    jpeg.info.image_height = JDIMENSION(pixels.height());
    jpeg.info.input_components = grey ? 1 : 3;
    jpeg.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Must come after in_color_space, because jpeg_set_defaults picks the stored colour space and
    // the sampling factors from it.
    jpeg_set_defaults(&jpeg.info);
    jpeg_set_quality(&jpeg.info, 95, TRUE);
    // The defaults sample the luma component 2 x 2 against the chroma components' 1 x 1, which
    // gives 4:2:0; setting it to 1 x 1 puts every component at full resolution.
    if (encoding == Encoding::Full444) {
        jpeg.info.comp_info[0].h_samp_factor = 1;
        jpeg.info.comp_info[0].v_samp_factor = 1;
    }
    if (encoding == Encoding::Progressive)
        jpeg_simple_progression(&jpeg.info);
    jpeg_start_compress(&jpeg.info, TRUE);
    for (int y = 0; y < pixels.height(); ++y) {
        // JSAMPROW is a non-const pointer, but the compressor only reads its input rows.
        JSAMPROW row = const_cast<uchar *>(pixels.constScanLine(y));
        jpeg_write_scanlines(&jpeg.info, &row, 1);
    }
    jpeg_finish_compress(&jpeg.info);
    // The bytes are copied out here, before the encoder's destructor frees the buffer.
    return QByteArray(reinterpret_cast<const char *>(jpeg.buffer), qsizetype(jpeg.size));
}

// Each colour fills a 16 x 16 square, which lines up with 8 x 8 blocks and with the 16 x 16 units
// of 4:2:0, so no coded unit holds two colours.
constexpr int blockSize = 16;

// One block tall and one block wide per colour: three colours give a 48 x 16 picture, and column
// 20 takes colour 20 / 16 = 1.
QImage colourBlocks(const QList<QRgb> &colours)
{
    QImage picture(blockSize * int(colours.size()), blockSize, QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixel(x, y, colours.at(x / blockSize));
    return picture;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so the callers' startsWith checks
    // fail instead of reading on.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray randomBytes(quint32 seed, int count)
{
    // The fixed seed gives the same bytes on every run, so a failing row can be repeated.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

struct Segment {
    int marker = 0;
    qsizetype offset = 0; // of the segment's payload
    // Excludes the two length bytes.
    QByteArray payload;
};

// The marker segments from SOI up to and including the first SOS.
QList<Segment> headerSegments(const QByteArray &jpeg)
{
    QList<Segment> segments;
    // Starts past the two-byte SOI. Each segment is 0xff, a marker, then a big-endian length that
    // counts itself: a length of 17 at offset 2 gives a 15-byte payload at offset 6 and the next
    // segment at 21. Scanning stops at a byte that is not 0xff, when fewer than four bytes remain,
    // or after SOS.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        const int marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        segments.append({marker, at + 4, jpeg.mid(at + 4, length - 2)});
        if (marker == 0xda)
            break;
        at += 2 + length;
    }
    return segments;
}

qsizetype endOfHeader(const QByteArray &jpeg)
{
    // The last segment found is the SOS in a well-formed header, and the end of its payload is
    // where the scan data begins.
    const Segment sos = headerSegments(jpeg).constLast();
    return sos.offset + sos.payload.size();
}

// Claims a frame of 65000 x 65000 pixels in an otherwise intact header.
QByteArray withHugeFrame(QByteArray jpeg)
{
    // Only the first SOF0 is changed. Its payload starts with a one-byte precision, so offset + 1
    // is the two-byte height followed by the two-byte width. The file keeps its length, and
    // without an SOF0 it comes back unchanged.
    for (const Segment &segment : headerSegments(jpeg)) {
        if (segment.marker == 0xc0) {
            jpeg.replace(segment.offset + 1, 4, QByteArray::fromHex("fde8fde8"));
            break;
        }
    }
    return jpeg;
}

// Everything written to file descriptor 2 while it lives.
class StderrCapture
{
public:
    // Flushing first keeps earlier buffered output out of the file. Fd 2 is saved with dup and
    // then pointed at the temporary file, so even writes that bypass Qt's logging land there.
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;
    ~StderrCapture() { restore(); }

    // Ends the capture before reading, so later output, including failed comparisons, reaches the
    // real stderr; a second call rereads the same bytes.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // -1 marks the capture as already ended, so the destructor after text() does nothing.
        if (m_saved < 0)
            return;
        // Flushed before switching back, so stdio output still in the buffer goes to the file.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

Q_DECLARE_METATYPE(Encoding)

class TestBannerImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void decodesWholeOrNothing_data();
    void decodesWholeOrNothing();
    void decodesColours_data();
    void decodesColours();
    void committedBannerIsBaseline444();
    void highDensityPicture_data();
    void highDensityPicture();
};

// Runs before each test function, so a qWarning anywhere in that function fails it.
void TestBannerImage::init()
{
    // QImage and friends complain through qWarning; the decoder must not.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Only the intact banner expects a picture; every truncated, damaged or foreign input expects a
// null image.
void TestBannerImage::decodesWholeOrNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: a null image is expected

    const QByteArray banner = tarnelo::bannerJpegBytes();
    // The banner up to the end of its SOS header, without scan data.
    const QByteArray header = banner.left(endOfHeader(banner));
    // Checks that the header was found and that scan data follows it, so the rows built on it
    // exercise the scan data.
    QVERIFY(header.size() > 100 && header.size() < banner.size() - 1000);
    const QByteArray png = readFile(QStringLiteral(":/icon-32.png"));
    QVERIFY(png.startsWith("\x89PNG"));

    QTest::newRow("banner") << banner << QSize(357, 139);
    QTest::newRow("empty") << QByteArray() << QSize();
    QTest::newRow("random bytes") << randomBytes(1, 4096) << QSize();
    // Opens with a valid start-of-image marker, so the decoder must get past its first check
    // before failing.
    QTest::newRow("start of image, then random bytes") << QByteArray::fromHex("ffd8") + randomBytes(2, 4096) << QSize();
    QTest::newRow("banner cut inside its header") << banner.left(300) << QSize();
    QTest::newRow("banner cut in half") << banner.left(banner.size() / 2) << QSize();
    // Nearly the whole picture is present, yet the partial result must still be null.
    QTest::newRow("banner missing its last 16 bytes") << banner.chopped(16) << QSize();
    QTest::newRow("banner header, random scan data") << header + randomBytes(3, 8000) << QSize();
    // A complete header followed at once by the end-of-image marker.
    QTest::newRow("banner header, no scan data") << header + QByteArray::fromHex("ffd9") << QSize();
    QTest::newRow("header claiming 65000x65000") << withHugeFrame(banner) << QSize();
    QTest::newRow("png") << png << QSize();
}

void TestBannerImage::decodesWholeOrNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);

    // Both decodes run inside the capture, so neither may write to stderr, even for the damaged
    // rows.
    StderrCapture stderrCapture;
    const QImage decoded = decodeJpeg(bytes);
    const BannerImage banner(bytes);
    const QImage &kept = banner.image();
    QCOMPARE(stderrCapture.text(), QByteArray());

    QCOMPARE(decoded.isNull(), !size.isValid());
    if (size.isValid()) {
        QCOMPARE(decoded.size(), size);
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
    }
    // BannerImage keeps what decodeJpeg gives, including a null image.
    QCOMPARE(kept, decoded);
    // A second call returns the same object, not a fresh decode.
    QCOMPARE(&banner.image(), &kept);
}

void TestBannerImage::decodesColours_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QList<QRgb>>("colours");

    const QList<QRgb> colours = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff,
                                 0xffff00ff, 0xffffffff, 0xff000000, 0xffff8a00, 0xff1f8ef0};
    // Red, green and blue are equal, so the grey encoding loses only compression error.
    const QList<QRgb> greys
        = {0xff000000, 0xff242424, 0xff494949, 0xff6d6d6d, 0xff929292, 0xffb6b6b6, 0xffdbdbdb, 0xffffffff};

    QTest::newRow("baseline 4:4:4") << Encoding::Full444 << colours;
    QTest::newRow("baseline 4:2:0") << Encoding::Subsampled420 << colours;
    QTest::newRow("progressive") << Encoding::Progressive << colours;
    QTest::newRow("greyscale") << Encoding::Grey << greys;
}

void TestBannerImage::decodesColours()
{
    QFETCH(Encoding, encoding);
    QFETCH(QList<QRgb>, colours);

    const QImage decoded = decodeJpeg(encodeJpeg(colourBlocks(colours), encoding));
    QCOMPARE(decoded.size(), QSize(blockSize * int(colours.size()), blockSize));
    QCOMPARE(decoded.format(), QImage::Format_RGB32);

    // Allows for the loss from lossy coding at quality 95.
    constexpr int tolerance = 8;
    for (int block = 0; block < colours.size(); ++block) {
        const QRgb want = colours.at(block);
        // Reads the centre of each block, away from edges where subsampled chroma blends with the
        // neighbour; block 2 is read at (40, 8).
        const QRgb got = decoded.pixel(block * blockSize + blockSize / 2, blockSize / 2);
        const bool close = qAbs(qRed(got) - qRed(want)) <= tolerance && qAbs(qGreen(got) - qGreen(want)) <= tolerance
            && qAbs(qBlue(got) - qBlue(want)) <= tolerance && qAlpha(got) == 255;
        QVERIFY2(close,
                 qPrintable(QStringLiteral("block %1: want #%2, got #%3")
                                .arg(block)
                                .arg(want, 8, 16, QLatin1Char('0'))
                                .arg(got, 8, 16, QLatin1Char('0'))));
    }
}

void TestBannerImage::committedBannerIsBaseline444()
{
    // TARNELO_BANNER_FILE comes from the build, and the bytes compiled in must match that file
    // exactly.
    const QByteArray jpeg = readFile(QStringLiteral(TARNELO_BANNER_FILE));
    QVERIFY(jpeg.startsWith(QByteArray::fromHex("ffd8")));
    QCOMPARE(tarnelo::bannerJpegBytes(), jpeg);

    QList<Segment> frames;
    for (const Segment &segment : headerSegments(jpeg)) {
        const int m = segment.marker;
        // Under the JPEG standard, markers c0 to cf are frame headers except c4, c8 and cc.
        if (m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc)
            frames.append(segment);
    }
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].marker, 0xc0); // SOF0: baseline, Huffman, sequential

    // precision, height, width, components, then id / sampling / table each
    const QByteArray expected = QByteArray::fromHex("08008b016503"
                                                    "011100"
                                                    "021101"
                                                    "031101");
    // Compared as hex so a mismatch prints readably. The same sampling byte for all three
    // components means none is subsampled against another.
    QCOMPARE(frames[0].payload.toHex(), expected.toHex());
}

// At a ratio of 1 the baseline is kept, and above it the double-size picture is used. A damaged,
// wrongly sized or empty double-size picture falls back to the baseline. The size in
// device-independent pixels is the same in every row.
void TestBannerImage::highDensityPicture_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<QByteArray>("at2x");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("pictureRatio");
    const QByteArray at2x = tarnelo::bannerJpegAt2xBytes();
    QVERIFY(!at2x.isEmpty());
    QTest::newRow("scale 1: the baseline") << 1.0 << at2x << QSize(357, 139) << 1.0;
    QTest::newRow("scale 2: twice the pixels in the same place") << 2.0 << at2x << QSize(714, 278) << 2.0;
    QTest::newRow("scale 1.25: the same") << 1.25 << at2x << QSize(714, 278) << 2.0;
    QTest::newRow("damaged double-size picture: the baseline")
        << 2.0 << at2x.left(at2x.size() / 2) << QSize(357, 139) << 1.0;
    // The baseline bytes decode, but they are not twice the baseline's size, so they are refused
    // as the double-size picture.
    QTest::newRow("double-size picture of the wrong size: the baseline")
        << 2.0 << tarnelo::bannerJpegBytes() << QSize(357, 139) << 1.0;
    QTest::newRow("no double-size picture: the baseline") << 2.0 << QByteArray() << QSize(357, 139) << 1.0;
}

void TestBannerImage::highDensityPicture()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(QByteArray, at2x);
    QFETCH(QSize, pixels);
    QFETCH(qreal, pictureRatio);
    const tarnelo::BannerImage banner(tarnelo::bannerJpegBytes(), at2x);
    const QImage &image = banner.image(devicePixelRatio);
    QCOMPARE(image.size(), pixels);
    QCOMPARE(image.devicePixelRatio(), pictureRatio);
    // Pixels divided by the ratio: 714 x 278 at 2 gives 357 x 139.
    QCOMPARE(image.deviceIndependentSize(), QSizeF(357, 139));
    QCOMPARE(&banner.image(devicePixelRatio), &image); // decoded once, kept
}

QTEST_GUILESS_MAIN(TestBannerImage)
#include "tst_bannerimage.moc"
