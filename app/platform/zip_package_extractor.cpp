#include "platform/zip_package_extractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <optional>

ZipPackageError::ZipPackageError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

constexpr quint32 kEndOfDirectorySignature = 0x06054B50;
constexpr quint32 kCentralHeaderSignature = 0x02014B50;
constexpr quint32 kLocalHeaderSignature = 0x04034B50;
constexpr qint64 kEndOfDirectorySize = 22;
constexpr qint64 kCentralHeaderSize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kLongestComment = 65535;

// Every read goes through here: offsets and sizes are checked in 64 bits
// before a byte is touched.
class ArchiveBytes
{
public:
    explicit ArchiveBytes(const QByteArray &data) : m_data(data) {}

    qint64 size() const { return m_data.size(); }

    bool fits(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }

    quint16 u16(qint64 at) const { return quint16(byte(at) | byte(at + 1) << 8); }
    quint32 u32(qint64 at) const { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; }
    const char *at(qint64 offset) const { return m_data.constData() + offset; }

private:
    quint32 byte(qint64 at) const { return quint8(m_data.at(at)); }

    const QByteArray &m_data;
};

[[noreturn]] void fail(const QString &message)
{
    throw ZipPackageError(message);
}

[[noreturn]] void failTooLarge(const QString &name)
{
    fail(QStringLiteral("حجم ملف داخل الحزمة يتجاوز الحد المسموح: ") + name);
}

qint64 findEndOfDirectory(const ArchiveBytes &bytes)
{
    const qint64 lowest = qMax<qint64>(0, bytes.size() - kEndOfDirectorySize - kLongestComment);
    for (qint64 pos = bytes.size() - kEndOfDirectorySize; pos >= lowest; --pos) {
        if (bytes.u32(pos) == kEndOfDirectorySignature)
            return pos;
    }
    fail(QStringLiteral("ملف الحزمة المضغوط غير صالح (EOCD مفقود)."));
}

bool isUnsafeName(const QString &name)
{
    return name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1String(".."))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0));
}

struct InflateStream
{
    z_stream stream{};
    bool ready = false;
    InflateStream() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

// Raw deflate (no zlib or gzip wrapper) in one pass, stopping as soon as the
// output would pass the cap.
QByteArray inflateRaw(const char *data, qint64 length, qint64 cap, const QString &name)
{
    InflateStream inflater;
    if (!inflater.ready)
        fail(QStringLiteral("تعذر فك ضغط ملف داخل الحزمة: ") + name);
    z_stream &s = inflater.stream;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    s.avail_in = uInt(length);

    QByteArray out;
    qint64 produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() > cap)
                failTooLarge(name);
            const qint64 grow = qMin<qint64>(qMax<qint64>(out.size(), 64 * 1024), cap + 1 - out.size());
            out.resize(out.size() + grow);
        }
        s.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        s.avail_out = uInt(out.size() - produced);
        const int rc = inflate(&s, Z_NO_FLUSH);
        produced = out.size() - s.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK)
            fail(QStringLiteral("تعذر فك ضغط ملف داخل الحزمة: ") + name);
    }
    if (produced > cap)
        failTooLarge(name);
    out.resize(produced);
    return out;
}

// The output path for a name, or none when it would not lie strictly inside
// the target folder.
std::optional<QString> outputPathFor(const QString &cleanTarget, const QString &name)
{
    const QString path = QDir::cleanPath(cleanTarget + QLatin1Char('/') + name);
    const QString inside = cleanTarget.endsWith(QLatin1Char('/')) ? cleanTarget : cleanTarget + QLatin1Char('/');
    if (!path.startsWith(inside) || path.size() <= inside.size())
        return std::nullopt;
    return path;
}

void writeFile(const QString &path, const QByteArray &content, const QString &name)
{
    QFile file(path);
    const bool written = QDir().mkpath(QFileInfo(path).absolutePath())
        && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.flush();
    if (!written)
        fail(QStringLiteral("تعذر كتابة ملف من الحزمة: ") + name);
}

} // namespace

QCoro::Task<int> ZipPackageExtractor::extractAllowedPrefixes(QStringList allowedPrefixes, QString targetDir,
                                                             QByteArray archive)
{
    co_return extract(allowedPrefixes, targetDir, archive).filesWritten;
}

ZipExtractionResult ZipPackageExtractor::extract(const QStringList &allowedPrefixes, const QString &targetDir,
                                 const QByteArray &archive, const ZipExtractionLimits &limits)
{
    const ArchiveBytes bytes(archive);
    const qint64 end = findEndOfDirectory(bytes);
    const quint16 entryCount = bytes.u16(end + 10);
    const qint64 directoryOffset = bytes.u32(end + 16);
    if (!bytes.fits(directoryOffset, kCentralHeaderSize))
        fail(QStringLiteral("بيانات فهرس الحزمة غير مكتملة."));

    const QString cleanTarget = QDir::cleanPath(QFileInfo(targetDir).absoluteFilePath());
    qint64 totalWritten = 0;
    ZipExtractionResult result;
    qint64 pos = directoryOffset;
    for (int i = 0; i < entryCount && bytes.fits(pos, kCentralHeaderSize); ++i) {
        if (bytes.u32(pos) != kCentralHeaderSignature)
            fail(QStringLiteral("تلف في ترويسة الحزمة المضغوطة."));
        const quint16 method = bytes.u16(pos + 10);
        const qint64 compressedSize = bytes.u32(pos + 20);
        const qint64 declaredSize = bytes.u32(pos + 24);
        const qint64 nameLength = bytes.u16(pos + 28);
        const qint64 extraLength = bytes.u16(pos + 30);
        const qint64 commentLength = bytes.u16(pos + 32);
        const qint64 localOffset = bytes.u32(pos + 42);
        if (!bytes.fits(pos + kCentralHeaderSize, nameLength))
            fail(QStringLiteral("تلف في ترويسة الحزمة المضغوطة."));
        QString name = QString::fromUtf8(bytes.at(pos + kCentralHeaderSize), nameLength);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        pos += kCentralHeaderSize + nameLength + extraLength + commentLength;

        if (name.endsWith(QLatin1Char('/')))
            continue;  // a folder entry: its files create their folders
        if (isUnsafeName(name)) {
            ++result.unsafeNamesSkipped;
            continue;
        }
        const bool selected = std::any_of(allowedPrefixes.cbegin(), allowedPrefixes.cend(),
                                          [&name](const QString &prefix) { return name.startsWith(prefix); });
        if (!selected)
            continue;

        if (!bytes.fits(localOffset, kLocalHeaderSize) || bytes.u32(localOffset) != kLocalHeaderSignature)
            fail(QStringLiteral("ترويسة ملف تالفة داخل الحزمة: ") + name);
        const qint64 dataOffset =
            localOffset + kLocalHeaderSize + bytes.u16(localOffset + 26) + bytes.u16(localOffset + 28);
        if (!bytes.fits(dataOffset, compressedSize))
            fail(QStringLiteral("حجم غير متطابق داخل الحزمة: ") + name);

        QByteArray content;
        if (method == 0) {
            if (compressedSize > limits.maxEntryBytes)
                failTooLarge(name);
            content = QByteArray(bytes.at(dataOffset), compressedSize);
        } else if (method == 8) {
            if (declaredSize > limits.maxEntryBytes)
                failTooLarge(name);
            content = inflateRaw(bytes.at(dataOffset), compressedSize, limits.maxEntryBytes, name);
        } else {
            fail(QStringLiteral("ضغط غير مدعوم (") + QString::number(method) + QStringLiteral(") للملف: ") + name);
        }

        const std::optional<QString> output = outputPathFor(cleanTarget, name);
        if (!output) {
            ++result.unsafeNamesSkipped;
            continue;
        }
        totalWritten += content.size();
        if (totalWritten > limits.maxTotalBytes)
            fail(QStringLiteral("حجم محتوى الحزمة يتجاوز الحد المسموح."));
        writeFile(*output, content, name);
        ++result.filesWritten;
    }
    return result;
}
