#pragma once

// The launcher's banner picture, decoded with libjpeg itself rather than a Qt
// image plugin. A picture that does not decode completely (damaged, cut short)
// gives a null image, so the launcher never draws half a banner.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace tarnelo {

// Any JPEG libjpeg decodes (grey or colour) as Format_RGB32; a null image on
// any failure or sign of damaged data. Prints nothing.
QImage decodeJpeg(const QByteArray &jpegBytes);

// The banner compiled into the program (":/banner.jpg"); empty when missing.
QByteArray bannerJpegBytes();
// The same picture drawn at twice the size for high-density screens
// (":/banner@2x.jpg"); empty when missing.
QByteArray bannerJpegAt2xBytes();

class BannerImage
{
public:
    explicit BannerImage(QByteArray jpegBytes, QByteArray jpegAt2xBytes = {});

    // For a screen that Qt scales by `devicePixelRatio`: above 1, the
    // double-size picture (device pixel ratio 2, so it covers the same place),
    // if it decodes to exactly twice the size of the baseline; else the
    // baseline. Each is decoded on its first use and kept; null when the
    // baseline does not decode.
    const QImage &image(qreal devicePixelRatio = 1) const;

private:
    QByteArray m_jpegBytes;
    QByteArray m_jpegAt2xBytes;
    mutable std::optional<QImage> m_image;
    mutable std::optional<QImage> m_imageAt2x;
};

} // namespace tarnelo
