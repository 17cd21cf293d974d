#include "services/saved_links_service.h"

#include "platform/app_paths.h"
#include "platform/json_text.h"
#include "platform/json_state_file.h"
#include "platform/platform_bridge.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return jsonValueAsText(value);
}

bool hasValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The first id from the given time on that no entry holds yet.
QString freeId(qint64 millis, const QSet<QString> &taken)
{
    while (taken.contains(QString::number(millis)))
        ++millis;
    return QString::number(millis);
}

struct ParsedLinks
{
    SavedLinkList links;
    bool skippedRecords = false;
};

// The entries of a stored array; a record that is not an object is skipped
// alone. Entries stored without an id get distinct ones.
ParsedLinks parseLinks(const QJsonArray &records)
{
    ParsedLinks parsed;
    QSet<QString> taken;
    QList<qsizetype> withoutId;
    for (const QJsonValue &record : records) {
        if (!record.isObject()) {
            parsed.skippedRecords = true;
            continue;
        }
        const QJsonObject object = record.toObject();
        if (!hasValue(object, QStringLiteral("id")))
            withoutId.append(parsed.links.size());
        parsed.links.append(SavedLinkItem::fromJson(object));
        if (hasValue(object, QStringLiteral("id")))
            taken.insert(parsed.links.last().id);
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const qsizetype index : withoutId) {
        parsed.links[index].id = freeId(now, taken);
        taken.insert(parsed.links[index].id);
    }
    return parsed;
}

QByteArray encodeLinks(const SavedLinkList &links)
{
    QJsonArray records;
    for (const SavedLinkItem &item : links)
        records.append(item.toJson());
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

} // namespace

QJsonObject SavedLinkItem::toJson() const
{
    return {{QStringLiteral("id"), id},       {QStringLiteral("title"), title},
            {QStringLiteral("url"), url},     {QStringLiteral("platform"), platform},
            {QStringLiteral("date"), date},   {QStringLiteral("notes"), notes}};
}

SavedLinkItem SavedLinkItem::fromJson(const QJsonObject &object)
{
    const QString rawUrl = textOr(object, QStringLiteral("url"), QString());
    SavedLinkItem item;
    item.id = textOr(object, QStringLiteral("id"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    item.title = textOr(object, QStringLiteral("title"), QStringLiteral("رابط محفوظ"));
    item.url = cleanExtractUrl(rawUrl);
    item.platform = textOr(object, QStringLiteral("platform"), detectPlatform(rawUrl));
    item.date = textOr(object, QStringLiteral("date"), QString());
    item.notes = textOr(object, QStringLiteral("notes"), QString());
    return item;
}

QString SavedLinkItem::cleanExtractUrl(const QString &text)
{
    // Unicode white space (a no-break space too) ends a link, as do < > and ".
    static const QRegularExpression link(QStringLiteral("https?://[^\\s<>\"]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = link.match(trimmed);
    return match.hasMatch() ? match.captured(0) : trimmed;
}

QString SavedLinkItem::detectPlatform(const QString &url)
{
    static const std::pair<QLatin1String, QLatin1String> patterns[] = {
        {QLatin1String("youtube.com"), QLatin1String("YouTube")},
        {QLatin1String("youtu.be"), QLatin1String("YouTube")},
        {QLatin1String("tiktok.com"), QLatin1String("TikTok")},
        {QLatin1String("douyin.com"), QLatin1String("TikTok")},
        {QLatin1String("instagram.com"), QLatin1String("Instagram")},
        {QLatin1String("instagr.am"), QLatin1String("Instagram")},
        {QLatin1String("facebook.com"), QLatin1String("Facebook")},
        {QLatin1String("fb.watch"), QLatin1String("Facebook")},
        {QLatin1String("fb.gg"), QLatin1String("Facebook")},
        {QLatin1String("twitter.com"), QLatin1String("X (Twitter)")},
        {QLatin1String("x.com"), QLatin1String("X (Twitter)")},
        {QLatin1String("snapchat.com"), QLatin1String("Snapchat")},
        {QLatin1String("pinterest."), QLatin1String("Pinterest")},
        {QLatin1String("pin.it"), QLatin1String("Pinterest")},
        {QLatin1String("pinimg.com"), QLatin1String("Pinterest")},
    };
    const QString lower = url.toLower();
    for (const auto &[pattern, platform] : patterns) {
        if (lower.contains(pattern))
            return platform;
    }
    return QStringLiteral("Web");
}

SavedLinksService::SavedLinksService() : linksNotifier(std::make_shared<const SavedLinkList>()) {}
SavedLinksService::~SavedLinksService() = default;

SavedLinksService &SavedLinksService::instance()
{
    static SavedLinksService service;
    return service;
}

QCoro::Task<> SavedLinksService::init()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    co_await loadLinks();
}

QCoro::Task<> SavedLinksService::ensureLoaded()
{
    if (m_loaded)
        co_return;
    if (!m_initialized) {
        co_await init();
        co_return;
    }
    co_await qCoro(this, &SavedLinksService::loadFinished);
}

JsonStateFile *SavedLinksService::storageFile()
{
    const QString path = QDir(AppPaths::documentsDirSync()).filePath(storageFileName());
    if (!m_file || m_file->path() != path)
        m_file = std::make_unique<JsonStateFile>(path);
    return m_file.get();
}

QCoro::Task<std::optional<SavedLinkList>> SavedLinksService::loadFromBridge()
{
    QVariant reply;
    try {
        reply = co_await PlatformBridge::instance().invoke(QStringLiteral("getSavedLinks"));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (reply.metaType().id() != QMetaType::QString)
        co_return std::nullopt;
    const QString text = reply.toString();
    if (text.trimmed().isEmpty() || text == QLatin1String("[]"))
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        co_return std::nullopt;
    ParsedLinks parsed = parseLinks(document.array());
    if (parsed.links.isEmpty())
        co_return std::nullopt;
    co_return parsed.links;
}

std::optional<SavedLinkList> SavedLinksService::loadFromFile()
{
    try {
        JsonStateFile *file = storageFile();
        const JsonStateFile::LoadResult loaded = file->load();
        if (loaded.status != JsonStateFile::Status::Loaded)
            return std::nullopt; // a corrupt file is kept aside by the first save
        if (!loaded.document.isArray()) {
            file->markCorrupt();
            return std::nullopt;
        }
        ParsedLinks parsed = parseLinks(loaded.document.array());
        if (parsed.skippedRecords)
            file->markCorrupt(); // the skipped records stay in the copy
        if (parsed.links.isEmpty())
            return std::nullopt;
        return parsed.links;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<SavedLinkList> SavedLinksService::loadLinks()
{
    std::optional<SavedLinkList> links = co_await loadFromBridge();
    if (!links)
        links = loadFromFile();
    SavedLinkList result = links.value_or(SavedLinkList());
    publish(result);
    m_loaded = true;
    emit loadFinished();
    co_return result;
}

void SavedLinksService::publish(SavedLinkList links)
{
    linksNotifier.set(std::make_shared<const SavedLinkList>(std::move(links)));
}

QCoro::Task<> SavedLinksService::saveLinks(SavedLinkList links)
{
    co_await ensureLoaded();
    const QByteArray text = encodeLinks(links);
    publish(std::move(links));

    const quint64 sequence = ++m_saveSequence;
    try {
        const QVariantMap arguments{{QStringLiteral("json"), QString::fromUtf8(text)}};
        co_await PlatformBridge::instance().invoke(QStringLiteral("saveSavedLinks"), arguments);
    } catch (const std::exception &) {
        // The file is still written; the list is already published.
    }
    // A later change that finished first has written its newer text already.
    if (sequence < m_writtenSequence)
        co_return;
    m_writtenSequence = sequence;
    try {
        storageFile()->save(QJsonDocument::fromJson(text));
    } catch (const std::exception &) {
    }
}

QCoro::Task<> SavedLinksService::addLink(std::optional<QString> title, QString url)
{
    co_await ensureLoaded();
    const QString link = SavedLinkItem::cleanExtractUrl(url);
    if (link.isEmpty())
        co_return;

    SavedLinkList links = this->links();
    links.removeIf([&](const SavedLinkItem &item) { return item.url == link; });

    SavedLinkItem item;
    item.url = link;
    item.platform = SavedLinkItem::detectPlatform(link);
    item.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString trimmedTitle = title.value_or(QString()).trimmed();
    item.title = !trimmedTitle.isEmpty()
                     ? trimmedTitle
                     : QStringLiteral("رابط ") + item.platform + QStringLiteral(" (") +
                           QString::number(links.size() + 1) + QLatin1Char(')');
    QSet<QString> taken;
    for (const SavedLinkItem &other : std::as_const(links))
        taken.insert(other.id);
    item.id = freeId(QDateTime::currentMSecsSinceEpoch(), taken);
    links.prepend(item);
    co_await saveLinks(std::move(links));
}

QCoro::Task<> SavedLinksService::removeLink(QString id)
{
    co_await ensureLoaded();
    SavedLinkList links = this->links();
    links.removeIf([&](const SavedLinkItem &item) { return item.id == id; });
    co_await saveLinks(std::move(links));
}

QCoro::Task<> SavedLinksService::updateLink(QString id, QString title)
{
    co_await ensureLoaded();
    SavedLinkList links = this->links();
    const auto found =
        std::find_if(links.begin(), links.end(), [&](const SavedLinkItem &item) { return item.id == id; });
    if (found == links.end())
        co_return;
    found->title = title;
    co_await saveLinks(std::move(links));
}

void SavedLinksService::resetForTesting()
{
    m_initialized = false;
    m_loaded = false;
    m_saveSequence = 0;
    m_writtenSequence = 0;
    m_file.reset();
    publish({});
}
