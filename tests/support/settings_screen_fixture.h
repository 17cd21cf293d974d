#pragma once

#include "kit/app_background.h"
#include "kit/app_navigator.h"
#include "kit/app_toast.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "services/active_downloads_service.h"
#include "shell/settings_screen.h"
#include "scripted_file_picker.h"
#include "test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using ScriptedFolderPicker = ScriptedFilePicker;

// Fresh folders (the default downloads root is "dl"), an empty preferences
// store and registry, and the settings page on a navigator in a right-to-left
// window. prefs, when given, is written as desktop_prefs.json first.
class SettingsScreenFixture
{
public:
    explicit SettingsScreenFixture(QSize size = {960, 740}, const QJsonObject &prefs = {})
    {
        AppFonts::load();
        AppTheme::installApplicationStyle();
        AppPaths::resetForTesting();
        AppPaths::initWith(folders());
        DesktopStorageService::instance().resetForTesting();
        if (!prefs.isEmpty()) {
            QDir().mkpath(supportDir());
            QFile file(prefsPath());
            if (file.open(QIODevice::WriteOnly))
                file.write(QJsonDocument(prefs).toJson());
        }
        QCoro::waitFor(DesktopStorageService::instance().init());
        ActiveDownloadsService::instance().resetForTesting();
        QCoro::waitFor(ActiveDownloadsService::instance().init());

        TestSupport::useRightToLeftApplication();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        nav = new AppNavigator;
        nav->setDurations({0, 0, 0});
        background = new AppBackground(nav, window.get());
        page = new SettingsScreen;
        QSignalSpy refreshed(page, &SettingsScreen::pathsRefreshed);
        const bool read = !page->state().downloadsRootPath.isEmpty();
        nav->push(page);
        resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the settings window was not exposed");
        if (!read && refreshed.isEmpty() && !refreshed.wait(5000))
            qWarning("the settings page did not read its paths");
        settle();
    }

    ~SettingsScreenFixture()
    {
        window.reset();
        ActiveDownloadsService::instance().resetForTesting();
    }

    PlatformFolders folders() const
    {
        return {m_dir.filePath("docs"), supportDir(), m_dir.filePath("tmp"), defaultRoot()};
    }
    QString defaultRoot() const { return m_dir.filePath("dl"); }
    QString supportDir() const { return m_dir.filePath("support"); }
    QString prefsPath() const { return QDir(supportDir()).filePath(DesktopStorageService::prefsFileName()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The preferences file as it is on disk.
    QJsonObject storedPrefs() const
    {
        QFile file(prefsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void resize(QSize size)
    {
        window->resize(size);
        background->setGeometry(0, 0, size.width(), size.height());
        settle();
    }

    QStringList toasts() const
    {
        QStringList messages;
        for (const AppToast *toast : nav->findChildren<AppToast *>())
            messages.append(toast->message());
        return messages;
    }

    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // build/screenshots/NAME.png, once the animations have settled unless
    // the moment itself is the point (the event loop would move past it).
    bool saveScreenshot(const QString &name, bool settleFirst = true) const
    {
        if (settleFirst && !TestSupport::waitForAnimations(window.get()))
            return false;
        const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
        QDir().mkpath(dir);
        return TestSupport::saveScreenshot(window.get(), QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<QWidget> window;
    AppNavigator *nav = nullptr;
    AppBackground *background = nullptr;
    SettingsScreen *page = nullptr;

private:
    QTemporaryDir m_dir;
};
