#pragma once

#include "services/album_info.h"

#include <QWidget>

#include <functional>

class DesktopFileActionsBar;

// The main download page's card of the newest history entry: what kind of
// item it is, its preview, title, size and date, and the file actions. All it
// shows is derived from the entry each time one is set.
class LatestDownloadCard : public QWidget
{
    Q_OBJECT
public:
    using OpenFile = std::function<void(const QString &path)>;

    enum class Kind { Album, Audio, Image, Video };
    struct KindStyle
    {
        QColor accent;
        QString chipIcon;
        QString chipLabel;
        QString fallbackIcon; // the preview's glyph when there is no picture
        QColor fallbackColor;
    };
    static Kind kindOf(const NormalizedHistoryEntry &entry, const AlbumInfo &album);
    static KindStyle styleOf(Kind kind);
    // The picture the preview shows: an existing thumbnail, else an existing
    // image file itself, else none (empty).
    static QString previewImagePath(const NormalizedHistoryEntry &entry);

    LatestDownloadCard(NormalizedHistoryEntry entry, OpenFile onOpen, QWidget *parent = nullptr);

    const NormalizedHistoryEntry &entry() const { return m_entry; }
    void setEntry(NormalizedHistoryEntry entry);

    Kind kind() const { return m_kind; }
    // The open step of the row and the open button.
    void open();

    // What the user sees, for the page and for tests.
    QWidget *entryRow() const { return m_row; }
    DesktopFileActionsBar *actionsBar() const { return m_actions; }
    bool previewShowsPicture() const { return m_previewShowsPicture; }
    QString previewBadgeIcon() const { return m_previewBadge; } // empty when none
    QString captionText() const { return m_caption; }

private:
    void rebuild();
    QWidget *buildChipRow(const AlbumInfo &album, const KindStyle &style);
    QWidget *buildEntryRow(const AlbumInfo &album, const KindStyle &style);

    NormalizedHistoryEntry m_entry;
    OpenFile m_onOpen;
    Kind m_kind = Kind::Video;
    QWidget *m_card = nullptr;
    QWidget *m_row = nullptr;
    DesktopFileActionsBar *m_actions = nullptr;
    bool m_previewShowsPicture = false;
    QString m_previewBadge;
    QString m_caption;
};
