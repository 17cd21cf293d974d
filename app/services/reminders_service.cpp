#include "services/reminders_service.h"

#include "platform/app_paths.h"
#include "platform/completion.h"
#include "platform/detached_task.h"
#include "platform/json_state_file.h"
#include "platform/json_text.h"
#include "services/json_number.h"
#include "services/supabase_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A cache or a rotation file of the wrong shape: the rest of the load is skipped.
struct BadFile
{
};

} // namespace

std::optional<ReminderItem> ReminderItem::fromMap(const QJsonObject &map)
{
    ReminderItem item;
    if (!isMissing(map.value(QStringLiteral("id"))))
        item.id = jsonValueAsText(map.value(QStringLiteral("id")));
    if (!isMissing(map.value(QStringLiteral("text"))))
        item.text = jsonValueAsText(map.value(QStringLiteral("text")));
    const QJsonValue order = map.value(QStringLiteral("display_order"));
    if (!isMissing(order)) {
        if (!order.isDouble())
            return std::nullopt;
        item.displayOrder = jsonTruncatedInteger(order);
    }
    return item;
}

QJsonObject ReminderItem::toMap() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("display_order"), displayOrder}};
}

const QList<ReminderItem> &RemindersService::builtInReminders()
{
    static const QList<ReminderItem> list{
        {QStringLiteral("fallback_0"),
         QStringLiteral("﴿وَذَكِّرْ فَإِنَّ الذِّكْرَىٰ تَنفَعُ الْمُؤْمِنِينَ﴾ — اجعل ما تشاهده شاهداً لك لا عليك بما "
                        "يرضي الله."),
         1},
        {QStringLiteral("fallback_1"),
         QStringLiteral("اللهم اجعل ما حمّلته نافعاً لك في دينك ودنياك، وبارك لك في وقتك وعمرك."), 2},
        {QStringLiteral("fallback_2"),
         QStringLiteral("تذكّر مراقبة الله في خلواتك: ﴿مَا يَلْفِظُ مِن قَوْلٍ إِلَّا لَدَيْهِ رَقِيبٌ عَتِيدٌ﴾."), 3},
        {QStringLiteral("fallback_3"),
         QStringLiteral("نسأل الله أن يكون هذا المحتوى عوناً لك على الخير، وأن يجنبك ما يسخطه ويُغضبه."), 4},
        {QStringLiteral("fallback_4"),
         QStringLiteral("الحمد لله الذي بنعمته تتم الصالحات — طهّر سمعك وبصرك عمّا حرّم الله تنل رضاه."), 5},
    };
    return list;
}

RemindersService &RemindersService::instance()
{
    static RemindersService service;
    return service;
}

RemindersService::RemindersService() = default;

void RemindersService::resetForTesting()
{
    m_items.clear();
    m_shownIds.clear();
    m_listVersion = 0;
    m_isInitialized = false;
    m_loaded.reset();
    m_notifier.set({});
}

QCoro::Task<> RemindersService::initialize()
{
    if (m_isInitialized)
        co_return;
    m_isInitialized = true;
    m_loaded = Completion::create();
    co_await _loadFromLocalStorage();
    m_notifier.set(m_items);
    m_loaded->succeed();
    startDetached(syncIfNeeded(), "the reminders synchronisation");
}

QCoro::Task<> RemindersService::_loadFromLocalStorage()
{
    const QString cachePath = co_await _getCacheFile();
    const QString statePath = co_await _getStateFile();
    try {
        JsonStateFile cache(cachePath);
        const JsonStateFile::LoadResult loadedCache = cache.load();
        if (loadedCache.status == JsonStateFile::Status::Corrupt)
            throw BadFile{};
        if (loadedCache.status == JsonStateFile::Status::Loaded && loadedCache.document.isObject()) {
            const QJsonObject object = loadedCache.document.object();
            m_listVersion = jsonTruncatedInteger(object.value(QStringLiteral("version")));
            const QJsonValue items = object.value(QStringLiteral("items"));
            if (!items.isArray())
                throw BadFile{};
            QList<ReminderItem> read;
            for (const QJsonValue &entry : items.toArray()) {
                std::optional<ReminderItem> item = entry.isObject() ? ReminderItem::fromMap(entry.toObject())
                                                                     : std::nullopt;
                if (!item)
                    throw BadFile{};
                read.append(*item);
            }
            if (!read.isEmpty())
                m_items = read;
        }
        JsonStateFile state(statePath);
        const JsonStateFile::LoadResult loadedState = state.load();
        if (loadedState.status == JsonStateFile::Status::Loaded && loadedState.document.isArray()) {
            QStringList ids;
            for (const QJsonValue &id : loadedState.document.array())
                ids.append(jsonValueAsText(id));
            m_shownIds = ids;
        }
    } catch (const BadFile &) {
        // The rotation starts a new cycle.
    }
    if (m_items.isEmpty())
        m_items = builtInReminders();
}

QCoro::Task<> RemindersService::syncIfNeeded()
{
    const std::optional<QJsonValue> meta =
        co_await SupabaseService::get(SupabaseService::restBaseUrl() + QStringLiteral("/app_reminders_meta?id=eq.meta"));
    if (!meta || !meta->isArray() || meta->toArray().isEmpty())
        co_return;
    const QJsonValue version = meta->toArray().first().toObject().value(QStringLiteral("version"));
    if (!isMissing(version) && !version.isDouble())
        co_return;
    const qint64 listed = jsonTruncatedInteger(version);
    if (listed == m_listVersion && !m_items.isEmpty())
        co_return;
    co_await _fetchFullListFromServer(listed);
}

QCoro::Task<> RemindersService::_fetchFullListFromServer(qint64 version)
{
    const std::optional<QJsonValue> body = co_await SupabaseService::get(
        SupabaseService::restBaseUrl() +
        QStringLiteral("/app_reminders?select=id,text,display_order&order=display_order.asc"));
    if (!body || !body->isArray() || body->toArray().isEmpty())
        co_return;
    QList<ReminderItem> fetched;
    for (const QJsonValue &row : body->toArray()) {
        std::optional<ReminderItem> item = row.isObject() ? ReminderItem::fromMap(row.toObject()) : std::nullopt;
        if (!item)
            co_return;
        fetched.append(*item);
    }
    m_items = fetched;
    m_listVersion = version;
    m_notifier.set(m_items);
    co_await _saveToLocalStorage();
}

QCoro::Task<> RemindersService::_saveToLocalStorage()
{
    QJsonArray items;
    for (const ReminderItem &item : std::as_const(m_items))
        items.append(item.toMap());
    const QJsonObject cache{{QStringLiteral("version"), m_listVersion}, {QStringLiteral("items"), items}};
    JsonStateFile file(co_await _getCacheFile());
    file.save(QJsonDocument(cache)); // a failed write keeps the list in memory
}

QCoro::Task<> RemindersService::_saveRotationState()
{
    JsonStateFile file(co_await _getStateFile());
    file.save(QJsonDocument(QJsonArray::fromStringList(m_shownIds)));
}

QCoro::Task<QString> RemindersService::_getCacheFile()
{
    co_return QDir(co_await AppPaths::getDocumentsDir()).filePath(QStringLiteral("reminders_cache.json"));
}

QCoro::Task<QString> RemindersService::_getStateFile()
{
    co_return QDir(co_await AppPaths::getDocumentsDir()).filePath(QStringLiteral("reminders_rotation_state.json"));
}

QCoro::Task<QString> RemindersService::getNextReminderForNewDownload()
{
    if (m_items.isEmpty()) {
        if (m_isInitialized && m_loaded)
            co_await Completion::wait(m_loaded);
        else
            co_await initialize();
    }
    std::optional<ReminderItem> taken;
    for (const ReminderItem &item : std::as_const(m_items)) {
        if (!m_shownIds.contains(item.id)) {
            taken = item;
            break;
        }
    }
    if (!taken) {
        const std::optional<QString> last =
            m_shownIds.isEmpty() ? std::nullopt : std::optional<QString>(m_shownIds.last());
        m_shownIds.clear();
        for (const ReminderItem &item : std::as_const(m_items)) {
            if (!last || item.id != *last) {
                taken = item;
                break;
            }
        }
        if (!taken)
            taken = m_items.first();
    }
    m_shownIds.append(taken->id);
    co_await _saveRotationState();
    co_return taken->text;
}

QString getNextIslamicReminder()
{
    const QList<ReminderItem> &published = RemindersService::instance().remindersNotifier().value();
    return published.isEmpty() ? RemindersService::builtInReminders().first().text : published.first().text;
}
