#pragma once

#include "kit/app_buttons.h"
#include "services/downloads_root_switch.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppNavigationDrawer;
class AppPageBar;
class QLabel;
class QVBoxLayout;
class SettingsPathRow;

// The settings page (destination 9): where downloads are stored, the choice
// of another downloads root, the return to the default one and the folder
// opened in the file manager; the emptying of the thumbnail cache; the way
// to the support page; the installed version. Its own app bar at every
// width; below 880 px it carries the menu button that opens the page's
// navigation drawer.
class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    struct State
    {
        QString downloadsRootPath;
        bool hasCustomDownloadsRoot = false;
        bool isClearingCache = false;
    };
    const State &state() const { return m; }

    // The widgets the user sees, for tests.
    QWidget *menuButton() const;
    QString title() const;
    // The four paths shown: root, videos, audio, Telegram.
    QStringList shownPaths() const;
    AppPillButton *changeFolderButton() const { return m_changeButton; }
    AppPillButton *openFolderButton() const { return m_openButton; }
    AppPillButton *resetFolderButton() const { return m_resetButton; }
    AppPillButton *clearCacheButton() const { return m_cacheButton; }
    QWidget *supportButton() const { return m_supportButton; }
    QString footerText() const;
    // The page's open drawer, or null.
    AppNavigationDrawer *openedDrawer() const;

    // Runs when the state has been read anew (after the start and each change).
    QCoro::Task<> refreshDesktopPathsState();

signals:
    void pathsRefreshed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildStorageAndCacheCard();
    QWidget *buildSupportCard();
    QWidget *buildSectionHeader(const QString &icon, const QString &text);
    void applyState();
    AppPillButton::Options cacheButtonOptions(bool clearing);
    void applyLayout();
    void refreshFooter();

    QCoro::Task<> pickDesktopDownloadsFolder();
    QCoro::Task<> resetDesktopDownloadsFolder();
    QCoro::Task<> openDesktopDownloadsFolder();
    QCoro::Task<> clearCache();
    // Shows what a refused change of root means; false when it was refused.
    bool reportRefusal(DownloadsRootSwitch::Outcome outcome);

    State m;
    bool m_changingRoot = false;
    int m_cacheButtonWidth = 0; // fits both of its labels
    AppPageBar *m_appBar = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<SettingsPathRow *> m_pathRows;
    AppPillButton *m_changeButton = nullptr;
    AppPillButton *m_openButton = nullptr;
    AppPillButton *m_resetButton = nullptr;
    AppPillButton *m_cacheButton = nullptr;
    QWidget *m_supportButton = nullptr;
    QLabel *m_footer = nullptr;
};
