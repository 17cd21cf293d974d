#pragma once

#include <QJsonArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The format list of an inspected YouTube video. Returns at once; when a row
// is chosen the list closes and then onSelected gets its format id. Closing
// it any other way calls nothing.
void showQualityBottomSheet(QWidget *context, QJsonArray formats, std::function<void(QString formatId)> onSelected,
                            std::optional<QString> thumbnailUrl, QString title);

// The photo-post picker: the images as a grid of selectable tiles, all chosen
// at first, and the sound track as an MP3 choice when musicUrl is not empty.
// Returns at once; its download button closes it and then hands onDownload
// the chosen addresses in the order they were chosen and the music address
// when that is on. Closing it any other way calls nothing.
void showGalleryImagesBottomSheet(QWidget *context, QStringList images, QString musicUrl,
                                  std::function<void(QStringList selected, std::optional<QString> musicUrl)> onDownload,
                                  QString platformName);

// The choosers' rules, apart from their widgets.
namespace DownloadDialogs {

// "((1080p))" reads "(1080p)": doubled parentheses made single, one pass each.
QString cleanFormatLabel(const QString &label);

// One row of the format list.
struct FormatRow
{
    QString label;  // cleaned
    QString size;   // empty: no second line
    bool isAudio = false;
    std::optional<QString> formatId; // none: the row cannot be chosen

    friend bool operator==(const FormatRow &, const FormatRow &) = default;
};
FormatRow formatRow(const QJsonValue &entry);

// The picker's look for a platform name (compared exactly).
struct GalleryPlatform
{
    QString title;
    QString glyph;
    std::optional<QString> referer; // sent with every tile image
};
GalleryPlatform galleryPlatform(const QString &platformName);

// The picker's grid and width for the window's size when it opens.
struct GalleryLayout
{
    int columns;
    int maxWidth;
    qreal bodyHeightFraction; // of the window's height
};
GalleryLayout galleryLayout(QSize window);

// The chosen images: an insertion-ordered set of addresses.
class GallerySelection
{
public:
    explicit GallerySelection(QStringList images);

    const QStringList &images() const { return m_images; }
    const QStringList &selected() const { return m_selected; }
    bool isSelected(const QString &address) const { return m_selected.contains(address); }
    // Every element of the list chosen (a repeated address never gets there).
    bool allSelected() const { return m_selected.size() == m_images.size(); }

    void toggle(const QString &address);
    // Empties the selection when all are chosen, else adds the missing ones in list order.
    void toggleAll();

private:
    QStringList m_images;
    QStringList m_selected;
};

} // namespace DownloadDialogs
