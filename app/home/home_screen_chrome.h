#pragma once

#include "kit/navigation_entry.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class TapSurface;

// The home screen's 230-px sidebar of the wide layout: the product header,
// the main entries, the bottom entries; the current slot is highlighted.
class HomeSidebar : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        int slot; // -1: the About entry
        QString label;
        QString icon;
    };
    static const QList<Entry> &mainEntries();
    static const QList<Entry> &bottomEntries();

    // The sidebar's own badge texts: "جارٍ", not the drawer's "جارٍ...".
    static std::optional<NavigationBadge> statusBadge(bool hasActiveDownload, bool isPaused);

    HomeSidebar(std::function<void(int)> onSlotChosen, std::function<void()> onAbout, QWidget *parent = nullptr);

    void setCurrentSlot(int slot);
    void setActiveDownload(bool hasActiveDownload, bool isPaused);
    void setSavedLinksCount(int count);

    NavigationEntry *entryFor(int slot) const { return m_entries.value(slot); }
    NavigationEntry *aboutEntry() const { return m_about; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NavigationEntry *addEntry(const Entry &entry, std::function<void(int)> onSlotChosen, std::function<void()> onAbout);

    QHash<int, NavigationEntry *> m_entries;
    NavigationEntry *m_about = nullptr;
};

// The narrow layout's 64-px bottom bar with the destinations of slots 0, 1, 3
// and 4.
class HomeBottomBar : public QWidget
{
    Q_OBJECT
public:
    static const QList<int> &destinationSlots();

    explicit HomeBottomBar(std::function<void(int)> onSlotChosen, QWidget *parent = nullptr);

    void setCurrentSlot(int slot);
    // The position drawn as selected; -1 when the slot is not in the bar
    // (position 0 is then marked without the selection look).
    int selectedPosition() const { return m_selected; }
    QWidget *destinationAt(int position) const { return m_destinations.value(position); }

private:
    QList<QWidget *> m_destinations;
    int m_selected = 0;
};

// The narrow layout's app bar of slots 0 to 4: the menu button at the start,
// the centred title and, on the history slot, the media tools action.
class HomeAppBar : public QWidget
{
    Q_OBJECT
public:
    HomeAppBar(std::function<void()> onMenu, std::function<void()> onMediaTools, QWidget *parent = nullptr);

    static QString titleFor(int slot);

    void setSlot(int slot);
    QString title() const;
    QWidget *menuButton() const { return m_menu; }
    QWidget *mediaToolsButton() const { return m_mediaTools; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_menu;
    QWidget *m_mediaTools;
    QWidget *m_balance;
    QLabel *m_title;
};
