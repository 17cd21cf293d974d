#include "platform/json_state_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

JsonStateFile::JsonStateFile(QString path) : m_path(std::move(path)) {}

JsonStateFile::LoadResult JsonStateFile::load()
{
    QFile file(m_path);
    if (!file.exists())
        return {Status::Missing, {}};
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable is not proof of corruption, but it must not be overwritten blindly.
        m_keepAsideBeforeSave = true;
        return {Status::Corrupt, {}};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return {Status::Blank, {}};
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        m_keepAsideBeforeSave = true;
        return {Status::Corrupt, {}};
    }
    return {Status::Loaded, document};
}

bool JsonStateFile::save(const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    if (m_keepAsideBeforeSave && QFileInfo::exists(m_path)) {
        if (!QFile::copy(m_path, corruptCopyPath(m_path, QDateTime::currentDateTime())))
            return false;
    }
    m_keepAsideBeforeSave = false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile forgets a write error of its buffer's last flush at commit and
    // renames the short file over the old one (a full disk left 0 bytes), so
    // the flush is made and checked here first.
    const QByteArray bytes = document.toJson(format);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString JsonStateFile::corruptCopyPath(const QString &path, const QDateTime &when)
{
    const QString base = path + QStringLiteral(".corrupt-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}
