#pragma once

#include "services/analytics_service.h"
#include "kit/navigation_entry.h"
#include "services/observable.h"

#include <QColor>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class NavigationEntry;
class FittedLine;
class QLabel;

// The side drawer through which the user moves between the app's pages, and
// the app-wide destination request every screen can raise. Destination
// indices: 0 main download page, 1 Telegram, 3 history, 4 my statistics,
// 5 saved links, 6 media tools, 9 settings, 10 support, 12 current downloads.
//
// The host builds a drawer with its present values and opens it on its
// navigator; the drawer closes itself when an entry is chosen. While it is
// open the host may hand it new badge values.
class AppNavigationDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int currentIndex = -1;
        std::function<void(int)> onTabSelected;
        std::function<void()> onAboutTap; // runs instead of the drawer's own About step
        bool hasActiveDownload = false;
        bool isActiveDownloadPaused = false;
        int savedLinksCount = 0;
    };

    explicit AppNavigationDrawer(Options options, QWidget *parent = nullptr);

    // The destination most recently requested; -1 at first.
    static Observable<int> &globalTabNotifier();
    // Writes -1 and then index, so a repeated request for one index is heard again.
    static void switchToTab(int index);

    struct Destination
    {
        int index;
        QString label;
        QString icon;
    };
    static const QList<Destination> &firstSection();
    static const QList<Destination> &secondSection();
    static const QList<Destination> &bottomPanel(); // index -1: the About entry

    static std::optional<NavigationBadge> statusBadge(bool hasActiveDownload, bool isPaused);
    static std::optional<NavigationBadge> countBadge(int savedLinksCount);

    // The banner of a dedication map ("type", "name", "customTitle"); none
    // when it shows nothing.
    struct Dedication
    {
        QString text;
        QString icon;
        QColor accent;
        QColor textColor;
        QColor gradientStart; // top left
        QColor gradientEnd;   // bottom right
    };
    static std::optional<Dedication> dedicationFor(const VipDedication &dedication);

    const Options &options() const { return m_options; }
    void setActiveDownload(bool hasActiveDownload, bool isPaused);
    void setSavedLinksCount(int savedLinksCount);

    // Choosing an entry: close the drawer; unless it is the current one, tell
    // the host and raise the destination request.
    void navigateToDestination(int index);
    // Choosing "حول التطبيق".
    void openAbout();

    // The widgets the user sees, for their host and for tests.
    QWidget *entryFor(int index) const;
    QWidget *aboutEntry() const;
    std::optional<NavigationBadge> shownBadge(int index) const;
    bool isHighlighted(int index) const;
    QString versionChipText() const;
    // The banner's text, none while no banner is shown.
    std::optional<QString> shownDedication() const;

    QSize sizeHint() const override { return QSize(304, 640); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSections();
    QWidget *buildBottomPanel();
    QWidget *buildFooter();
    NavigationEntry *buildEntry(const Destination &destination, bool bottom);
    void refreshBadges();
    void refreshVersion();
    void refreshDedication();

    Options m_options;
    QHash<int, NavigationEntry *> m_entries;
    NavigationEntry *m_aboutEntry = nullptr;
    FittedLine *m_footer = nullptr;
    FittedLine *m_banner = nullptr;
    std::optional<Dedication> m_dedication;
};
