#pragma once

#include "services/observable.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class JsonStateFile;

// One saved link. Never changed in place: an edit replaces the entry.
struct SavedLinkItem
{
    QString id; // creation time in milliseconds since the epoch, as decimal text
    QString title;
    QString url;
    QString platform;
    QString date; // local "yyyy-MM-dd HH:mm"
    QString notes;

    bool operator==(const SavedLinkItem &) const = default;

    QJsonObject toJson() const;
    static SavedLinkItem fromJson(const QJsonObject &object);

    // The first http:// or https:// link inside a text, else the trimmed text.
    static QString cleanExtractUrl(const QString &text);
    // The site a link belongs to: "YouTube", "TikTok", ..., or "Web".
    static QString detectPlatform(const QString &url);
};

using SavedLinkList = QList<SavedLinkItem>;

// The download-later list, kept twice: through the platform bridge (a
// preference) and in saved_links.json in the documents folder.
class SavedLinksService : public QObject
{
    Q_OBJECT
public:
    static SavedLinksService &instance();

    // Newest first. Every change publishes a new list object, so listeners
    // hear of every change, also one that leaves the entries as they were.
    Observable<std::shared_ptr<const SavedLinkList>> linksNotifier;
    const SavedLinkList &links() const { return *linksNotifier.value(); }

    bool isInitialized() const { return m_initialized; }

    // Loads the list once; later calls return at once.
    QCoro::Task<> init();
    // The bridge's copy when it holds entries, else the file, else nothing.
    QCoro::Task<SavedLinkList> loadLinks();
    // Publishes the list, then writes both copies.
    QCoro::Task<> saveLinks(SavedLinkList links);

    // A link already saved moves to the top as a new entry.
    QCoro::Task<> addLink(std::optional<QString> title, QString url);
    QCoro::Task<> removeLink(QString id);
    QCoro::Task<> updateLink(QString id, QString title);

    static QString storageFileName() { return QStringLiteral("saved_links.json"); }

    void resetForTesting();

signals:
    void loadFinished();

private:
    SavedLinksService();
    ~SavedLinksService() override;

    // Changes wait for the first load, so an early one cannot write a
    // near-empty list over both stored copies.
    QCoro::Task<> ensureLoaded();
    JsonStateFile *storageFile();
    QCoro::Task<std::optional<SavedLinkList>> loadFromBridge();
    std::optional<SavedLinkList> loadFromFile();
    void publish(SavedLinkList links);

    bool m_initialized = false;
    bool m_loaded = false;
    quint64 m_saveSequence = 0;
    quint64 m_writtenSequence = 0;
    std::unique_ptr<JsonStateFile> m_file;
};
