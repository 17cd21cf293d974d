#pragma once

#include "kit/app_theme.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QKeyEvent;
class QVariantAnimation;
class AppNavigator;

// The value a modal route was closed with. It outlives the route, so a task
// awaiting it never touches a deleted widget; `done` is emitted on the event
// loop turn after the close, once the route has left the screen's input.
class RouteResult : public QObject
{
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    const QVariant &value() const { return m_value; }
    // Stores the first value only; later calls are ignored.
    void complete(QVariant value);

signals:
    void done();

private:
    bool m_done = false;
    QVariant m_value;
};

enum class RouteTransition {
    Fade,            // dialogs: barrier and content fade in
    SlideFromBottom, // sheets: the barrier fades, the content slides up
};

struct ModalRouteOptions
{
    QColor barrierColor = QColor(0, 0, 0, 138); // the standard black at 54%
    bool barrierDismissible = true;             // a click on the barrier closes without a value
    qreal backdropBlurSigma = 0;                // > 0: blur a snapshot of what lies behind the route
    RouteTransition transition = RouteTransition::Fade;
    // Where the content sits inside the host, less margins. Its width is at
    // most its maximumWidth(); its height is its heightForWidth (or size hint),
    // at most what is left; an Expanding vertical policy fills the height.
    Qt::Alignment alignment = Qt::AlignCenter;
    QMargins margins;
};

// One modal route: a barrier over everything below it and the caller's content.
// Esc, the mouse back button, Alt+Left and (when dismissible) a click on the
// barrier close it without a value; the content closes it with one through
// ModalRoute::of(widget)->close(QVariant::fromValue(value)).
class ModalRoute : public QWidget
{
    Q_OBJECT
public:
    ~ModalRoute() override;

    // The route that holds widget, or null.
    static ModalRoute *of(const QWidget *widget);

    QWidget *content() const { return m_content; }
    const ModalRouteOptions &options() const { return m_options; }
    std::shared_ptr<RouteResult> result() const { return m_result; }
    bool isClosing() const { return m_closing; }

    // Takes the route off the screen (an exit transition, then deletion) and
    // completes its result. Only the first close counts.
    void close(QVariant value = {});
    void dismiss() { close(); }

    // The result as T: none when closed without a value or with one of another type.
    template<typename T>
    static std::optional<T> valueAs(const QVariant &value)
    {
        if (!value.isValid() || value.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return value.value<T>();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class AppNavigator;
    ModalRoute(AppNavigator *host, QWidget *content, ModalRouteOptions options);
    void placeContent();
    void setBackdrop(QPixmap backdrop);
    void enter(int durationMs);
    void applyProgress(qreal progress);

    QPointer<QWidget> m_content;
    ModalRouteOptions m_options;
    std::shared_ptr<RouteResult> m_result;
    QPointer<QWidget> m_focusBefore;
    QPixmap m_backdrop;
    qreal m_progress = 1;
    bool m_closing = false;
    bool m_barrierPressed = false;
    QPointer<QVariantAnimation> m_animation; // deletes itself when it ends
};

// A page that answers back requests itself while it is the top page and no
// route or drawer lies over it: back never pops it.
class BackRequestHandler
{
public:
    virtual ~BackRequestHandler() = default;
    virtual void handleBackRequest() = 0;
};

// The root navigator and overlay host: everything the app shows under the
// title bar lives here, bottom to top, in these layers:
//   1. pages: a stack (push, replace, pop, replaceAll); the top page shows,
//      the ones below are kept alive but hidden; pages enter and leave through
//      the theme's page transition (setPageTransitionsBuilder);
//   2. the drawer: one side panel over a scrim, sliding in from the start edge
//      (the right in right-to-left);
//   3. modal routes (dialogs, sheets), each above the previous, their results
//      awaited as QCoro::Task<std::optional<T>>;
//   4. message bars along the bottom edge;
//   5. toasts, each filling the host and transparent to the mouse;
//   6. top banners, above everything and taking the mouse, each placing itself.
// The host owns every widget handed to it. Back (the mouse back button,
// Alt+Left) closes the top route (or asks its content, when that handles back
// itself), else the drawer, else goes to a top page that handles back itself
// (BackRequestHandler), else pops the top page. Esc closes only the top route
// (again asking content that handles back itself) or the drawer: it never
// leaves a page.
//
//   auto *nav = AppNavigator::of(this);             // or AppUpdateService::navigatorKey()
//   std::optional<bool> ok = co_await nav->showModal<bool>(dialog, options);
//   ...inside the dialog: ModalRoute::of(this)->close(true);
class AppNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit AppNavigator(QWidget *parent = nullptr);

    // The navigator holding widget (the nearest one up its parents), or null.
    static AppNavigator *of(const QWidget *widget);

    // Pages. The host takes ownership; a page removed from the stack is deleted
    // once its exit transition has ended.
    void push(QWidget *page);
    void replace(QWidget *page); // the top page gives way to page
    // Closes the top route if one is open, else removes the top page; false when
    // only the first page is left (it is never popped).
    bool pop();
    // Replaces the whole stack: every route and the drawer are closed without a
    // value and every page is removed once page has come in.
    void replaceAll(QWidget *page);
    QWidget *topPage() const;
    QList<QWidget *> pages() const;

    // The drawer. The host takes ownership and deletes it once it has closed.
    // Its width is its maximum width when set, else its size hint, else 304,
    // at most the host's width less 56.
    void openDrawer(QWidget *drawer);
    void closeDrawer();
    bool isDrawerOpen() const;
    QWidget *drawer() const;

    // Modal routes. The content is owned by the route. openRoute shows it at
    // once; showModal also awaits its result.
    ModalRoute *openRoute(QWidget *content, const ModalRouteOptions &options = {});
    template<typename T>
    QCoro::Task<std::optional<T>> showModal(QWidget *content, ModalRouteOptions options = {})
    {
        return awaitRoute<T>(openRoute(content, options)->result());
    }
    template<typename T>
    static QCoro::Task<std::optional<T>> awaitRoute(std::shared_ptr<RouteResult> result)
    {
        if (!result->isDone())
            co_await qCoro(result.get(), &RouteResult::done);
        co_return ModalRoute::valueAs<T>(result->value());
    }
    QList<ModalRoute *> routes() const; // open routes, bottom to top, closing ones excluded
    ModalRoute *topRoute() const;

    // A bar along the bottom edge, the full width, at its heightForWidth (or
    // size hint). Removed by deleting it.
    void addMessageBar(QWidget *bar);
    // A toast: it fills the host, lets the mouse through and places its own
    // box (toasts overlap at their places, the latest on top). Removed by
    // deleting it.
    void addToast(QWidget *toast);
    // A banner over every other layer. It takes the mouse and places its own
    // geometry. Removed by deleting it.
    void addTopBanner(QWidget *banner);

    // Back as the mouse back button and Alt+Left ask for it; false when
    // there was nothing to close.
    bool back();
    // What Esc does: closes the top route, else the drawer; false when
    // neither was open.
    bool dismissTop();
    static bool isBackKey(const QKeyEvent *event);
    static bool isDismissKey(const QKeyEvent *event);
    // Runs the key's request (dismissTop or back); false when it is neither
    // key or there was nothing to do.
    bool handleKey(const QKeyEvent *event);

    void setPageTransitionsBuilder(std::shared_ptr<const PageTransitionsBuilder> builder);
    // Transition lengths, injectable so tests need not wait: 0 is instant.
    struct Durations
    {
        int pageMs = 300;
        int routeMs = 150;
        int drawerMs = 250;
    };
    void setDurations(Durations durations) { m_durations = durations; }
    Durations durations() const { return m_durations; }

signals:
    void pagesChanged();
    void drawerChanged(bool open);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class ModalRoute;
    class PageLayer;
    class DrawerLayer;

    void runPageTransition(QWidget *page, QAbstractAnimation::Direction direction, std::function<void()> done);
    void finishPageTransitions();
    void showOnlyTopPage();
    void restack();
    void layoutEntries();
    void refreshBackdrops();
    QPixmap snapshotBelow(const ModalRoute *route);

    PageLayer *m_pageLayer;
    DrawerLayer *m_drawerLayer;
    QList<QPointer<QWidget>> m_pages;
    QList<QPointer<ModalRoute>> m_routes;
    QList<QPointer<QWidget>> m_messageBars;
    QList<QPointer<QWidget>> m_toasts;
    QList<QPointer<QWidget>> m_topBanners;
    QList<QPointer<QAbstractAnimation>> m_pageTransitions;
    std::shared_ptr<const PageTransitionsBuilder> m_transitions;
    Durations m_durations;
    bool m_backdropRefreshQueued = false;
};
