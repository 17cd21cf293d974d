#pragma once

#include "fake_engine_scenario.h"
#include "kit/app_background.h"
#include "kit/app_navigator.h"
#include "kit/app_toast.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/download_pipeline_services.h"
#include "telegram/telegram_screen.h"
#include "test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The Telegram page on a navigator in a right-to-left window, over the real
// bridge and engine client with fresh folders; the engine is whatever
// VELMO_ENGINE_EXE names (a FakeEngineScenario made before the fixture). The
// statistics calls are recorded instead of sent.
class TelegramPageFixture
{
public:
    struct CountedDownload
    {
        QString speedLabel;
        QString link;
        double sizeMb = 0;
    };

    // With content, that widget stands on the navigator in place of the page;
    // beforePage runs once the folders are set, before the page is built.
    explicit TelegramPageFixture(QSize size = {760, 860}, QWidget *content = nullptr,
                                 const std::function<void()> &beforePage = {})
    {
        AppFonts::load();
        AppTheme::installApplicationStyle();
        AppToast::setLifetime(std::chrono::seconds(30));
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        PlatformBridge::instance().resetForTesting();
        DownloadPipelineServices::current().recordDownloadEvent = [this](QString speed, QString link, double size) {
            counted.append({speed, link, size});
        };

        if (beforePage)
            beforePage();
        TestSupport::useRightToLeftApplication();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        nav = new AppNavigator;
        nav->setDurations({0, 0, 0});
        background = new AppBackground(nav, window.get());
        if (content) {
            content->setLayoutDirection(Qt::RightToLeft);
            nav->push(content);
        } else {
            page = new TelegramScreen;
            nav->push(page);
        }
        window->resize(size);
        background->setGeometry(0, 0, size.width(), size.height());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the page's window was not exposed");
        settle();
    }

    ~TelegramPageFixture()
    {
        window.reset();
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
        PlatformBridge::instance().resetForTesting();
        DownloadPipelineServices::reset();
        AppToast::setLifetime(std::chrono::seconds(2));
    }

    QString downloadsRoot() const { return m_dir.filePath("dl"); }
    QString supportDir() const { return m_dir.filePath("support"); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    bool waitForView(QWidget *view) const
    {
        return waitFor([&] { return page->shownView() == view && !page->state().isLoading; });
    }

    QStringList toasts() const
    {
        QStringList messages;
        for (AppToast *toast : nav->findChildren<AppToast *>())
            messages.append(toast->message());
        return messages;
    }

    QList<AppToastOptions> toastLooks() const
    {
        QList<AppToastOptions> looks;
        for (AppToast *toast : nav->findChildren<AppToast *>())
            looks.append(toast->options());
        return looks;
    }

    static void tap(QWidget *target)
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        settle();
    }

    // build/screenshots/NAME.png, once the tab and label animations have
    // ended; false when content (the whole window when none) shows nothing.
    bool saveScreenshot(const QString &name, const QWidget *content = nullptr) const
    {
        if (!TestSupport::waitForAnimations(window.get()))
            return false;
        const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
        QDir().mkpath(dir);
        return TestSupport::saveScreenshot(window.get(), QDir(dir).filePath(name + QStringLiteral(".png")),
                                         content);
    }

    QList<CountedDownload> counted;
    std::unique_ptr<QWidget> window;
    AppNavigator *nav = nullptr;
    AppBackground *background = nullptr;
    TelegramScreen *page = nullptr;

private:
    QTemporaryDir m_dir;
};

// Steps of the fake engine: one reply with that result.
inline QJsonArray engineResult(const QJsonObject &result)
{
    return QJsonArray{QJsonObject{{"reply", QJsonObject{{"ok", true}, {"result", result}}}}};
}

// The requests of one action the fake engine received, in order.
inline QList<QJsonObject> requestsOf(const FakeEngineScenario &scenario, const QString &action)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : scenario.records(QStringLiteral("request"))) {
        if (request.value("action").toString() == action)
            found.append(request.value("params").toObject());
    }
    return found;
}
