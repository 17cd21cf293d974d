// velmo_ico_pack SOURCE.png TARGET.ico SIZE...
//
// Each size is the source scaled smoothly to a square. Sizes below 256 are
// stored as 32-bit bitmaps with their transparency mask, which every Windows
// reads; 256 is stored as PNG, as Windows expects for that size.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <vector>

namespace {

QByteArray bitmapEntry(const QImage &image)
{
    const int size = image.width();
    const int maskRowBytes = ((size + 31) / 32) * 4;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    out << quint32(40) << qint32(size) << qint32(2 * size) << quint16(1) << quint16(32) << quint32(0)
        << quint32(size * size * 4 + maskRowBytes * size) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Rows run bottom-up, each pixel as blue, green, red, alpha.
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x])) << quint8(qAlpha(row[x]));
    }
    // The mask marks the fully transparent pixels.
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray mask(maskRowBytes, '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.writeRawData(mask.constData(), mask.size());
    }
    return data;
}

QByteArray pngEntry(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: velmo_ico_pack SOURCE.png TARGET.ico SIZE...\n");
        return 2;
    }
    const QImage source(arguments.at(1));
    if (source.isNull()) {
        std::fprintf(stderr, "velmo_ico_pack: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }

    std::vector<int> sizes;
    std::vector<QByteArray> entries;
    for (const QString &text : arguments.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > 256) {
            std::fprintf(stderr, "velmo_ico_pack: a size runs from 1 to 256, not %s\n", qPrintable(text));
            return 2;
        }
        const QImage image = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        sizes.push_back(size);
        entries.push_back(size == 256 ? pngEntry(image) : bitmapEntry(image));
    }

    QByteArray icon;
    QDataStream out(&icon, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(entries.size());
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // A width or height of 256 is written as 0.
        const quint8 side = quint8(sizes[i] == 256 ? 0 : sizes[i]);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(entries[i].size())
            << offset;
        offset += quint32(entries[i].size());
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), entry.size());

    QSaveFile target(arguments.at(2));
    if (!target.open(QIODevice::WriteOnly) || target.write(icon) != icon.size() || !target.commit()) {
        std::fprintf(stderr, "velmo_ico_pack: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
