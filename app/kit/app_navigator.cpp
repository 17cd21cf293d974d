/*
 * Hosts an app's pages, drawer, modal routes, bars, toasts and banners as child widgets of one
 * navigator and keeps their order by raising them layer by layer in restack. Drawer and route
 * movement is a progress from 0 to 1 driven by animateProgress, and the widget is disposed of in
 * the end callback of its exit. A page change first lands running transitions, then edits m_pages,
 * then starts its own transition, which settles visibility through showOnlyTopPage. Keys and the
 * mouse back button funnel into dismissTop and back. The layer lists hold QPointers because
 * entries may be deleted elsewhere, so null entries are purged or skipped.
 */
#include "kit/app_navigator.h"

#include "kit/glass_painting.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>

namespace {
constexpr int kDrawerDefaultWidth = 304;
// Width of scrim that stays uncovered beside an open drawer, so there is always somewhere to click
// to close it, given a host wider than this.
constexpr int kDrawerEdgeGap = 56;
const QColor kDrawerScrim(0, 0, 0, 138);

// Runs progress from its current value to target over ms, calling apply on
// each step and done at the end (at once when ms is 0).
QVariantAnimation *animateProgress(QObject *owner, qreal from, qreal to, int ms, QEasingCurve curve,
                                   std::function<void(qreal)> apply, std::function<void()> done)
{
    // With no duration, apply and done both run before this returns, and the null result leaves
    // the caller's animation pointer empty. Callers must have their state ready before the call.
    if (ms <= 0) {
        apply(to);
        if (done)
            done();
        return nullptr;
    }
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant &value) { apply(value.toReal()); });
    // Qt emits finished only when the animation reaches its end. Stopping it midway skips done,
    // which is what lets a new movement cancel the cleanup of the one it interrupts.
    QObject::connect(animation, &QVariantAnimation::finished, owner, [done] {
        if (done)
            done();
    });
    // The animation deletes itself both at its end and on an early stop, so callers keep it in a
    // QPointer.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}
QPixmap frosted(const QPixmap &snapshot, qreal sigma)
{
    if (snapshot.isNull())
        return {};
    // Sigma is given in logical pixels while the image is in device pixels: a sigma of 8 at a
    // pixel ratio of 2 becomes 16.
    return QPixmap::fromImage(
        GlassPainting::blurredScaled(snapshot.toImage(), sigma * snapshot.devicePixelRatio()));
}
} // namespace

void RouteResult::complete(QVariant value)
{
    if (m_done)
        return;
    m_done = true;
    m_value = std::move(value);
    // The value can be read at once, but the signal waits for the event loop, so awaiting code
    // never resumes inside close() or the route's destructor. The queued call belongs to this
    // object and is dropped if the last shared owner lets go first.
    QMetaObject::invokeMethod(this, [this] { emit done(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- pages

class AppNavigator::PageLayer : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Hidden pages and pages on their way out are resized as well, so one uncovered by a pop
        // already fits.
        for (QObject *child : children())
            if (auto *page = qobject_cast<QWidget *>(child))
                page->setGeometry(rect());
    }
};

// ---------------------------------------------------------------- drawer

class AppNavigator::DrawerLayer : public QWidget
{
public:
    explicit DrawerLayer(AppNavigator *host) : QWidget(host), m_host(host)
    {
        setFocusPolicy(Qt::StrongFocus);
        hide();
    }

    // Null as soon as closing begins, although the widget still exists while it slides out.
    // AppNavigator::isDrawerOpen rests on this.
    QWidget *drawer() const { return m_closing ? nullptr : m_drawer.data(); }

    void open(QWidget *drawer)
    {
        if (m_drawer)
            delete m_drawer;
        // Stopping a running exit also keeps its end callback from running, which would otherwise
        // delete the drawer about to be installed.
        if (m_animation)
            m_animation->stop();
        m_closing = false;
        m_drawer = drawer;
        // Taken before setFocus below moves the focus, so that close() can give it back.
        m_focusBefore = QApplication::focusWidget();
        drawer->setParent(this);
        setGeometry(m_host->rect());
        show();
        raise();
        drawer->show();
        setFocus(Qt::PopupFocusReason);
        // Starts from the present progress rather than 0, so a drawer opened while another is
        // sliding out carries on from that point without a jump.
        m_animation = animateProgress(this, m_progress, 1.0, m_host->m_durations.drawerMs, QEasingCurve::OutCubic,
                                      [this](qreal p) { setProgress(p); }, {});
    }

    void close()
    {
        if (!m_drawer || m_closing)
            return;
        m_closing = true;
        if (m_animation)
            m_animation->stop();
        // Focus is handed back only if it is still in the drawer; if the user has moved it
        // elsewhere, it stays there. This happens before the slide out, so typing reaches the page
        // at once.
        if (hasFocus() || isAncestorOf(QApplication::focusWidget())) {
            if (m_focusBefore && m_focusBefore->isVisible())
                m_focusBefore->setFocus(Qt::PopupFocusReason);
            else
                clearFocus();
        }
        m_animation = animateProgress(this, m_progress, 0.0, m_host->m_durations.drawerMs, QEasingCurve::OutCubic,
                                      [this](qreal p) { setProgress(p); }, [this] {
                                          // Deleting through the QPointer also clears it, so
                                          // place() and close() see that there is no drawer.
                                          delete m_drawer;
                                          m_closing = false;
                                          hide();
                                      });
    }

    void place()
    {
        if (!m_drawer)
            return;
        // A widget without a maximum width reports QWIDGETSIZE_MAX, which is how an unset maximum
        // is recognised.
        int preferred = m_drawer->maximumWidth();
        if (preferred >= QWIDGETSIZE_MAX)
            preferred = m_drawer->sizeHint().width() > 0 ? m_drawer->sizeHint().width() : kDrawerDefaultWidth;
        // In a host 400 wide, a preferred width of 360 is cut to 344. The outer qMax keeps the
        // width at 0 when the host is narrower than the gap.
        const int width = qMax(0, qMin(preferred, this->width() - kDrawerEdgeGap));
        const int shown = qRound(width * m_progress);
        // The drawer comes in from the start edge: the right in right-to-left.
        const bool fromRight = m_host->layoutDirection() == Qt::RightToLeft;
        // The drawer keeps its full width and slides, it does not grow. With a host 400 wide, a
        // drawer 344 wide and progress 0.5, 172 pixels show: x is 228 from the right edge, or -172
        // from the left.
        const int x = fromRight ? this->width() - shown : shown - width;
        m_drawer->setGeometry(x, 0, width, height());
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor scrim = kDrawerScrim;
        // The scrim darkens in step with the slide: at progress 0.5 its alpha of 138 is halved to
        // 69.
        scrim.setAlphaF(scrim.alphaF() * m_progress);
        painter.fillRect(rect(), scrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A left press the drawer's own widgets did not take also arrives here, so the position is
        // checked before closing.
        if (event->button() == Qt::LeftButton && !(m_drawer && m_drawer->geometry().contains(event->pos()))) {
            close();
            return;
        }
        // Passes other presses up to the navigator, whose handler answers the mouse back button.
        event->ignore();
    }

private:
    void setProgress(qreal progress)
    {
        m_progress = progress;
        place();
        update();
    }

    AppNavigator *m_host;
    QPointer<QWidget> m_drawer;
    // Guarded because the page that held the focus may be deleted while the drawer is open.
    QPointer<QWidget> m_focusBefore;
    QPointer<QVariantAnimation> m_animation;
    qreal m_progress = 0;
    // True from close() until the exit ends or another drawer is opened.
    bool m_closing = false;
};

// ---------------------------------------------------------------- routes

ModalRoute::ModalRoute(AppNavigator *host, QWidget *content, ModalRouteOptions options)
    : QWidget(host), m_content(content), m_options(std::move(options)), m_result(std::make_shared<RouteResult>())
{
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    // Lets eventFilter notice when the content's layout changes, so that the route can measure it
    // again.
    content->installEventFilter(this);
    content->show();
}

ModalRoute::~ModalRoute()
{
    // Covers a route destroyed without close(), for instance along with its host: a waiting task
    // still gets an answer, with no value. After a normal close this does nothing, since the first
    // value stands.
    m_result->complete(QVariant());
}

ModalRoute *ModalRoute::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *route = qobject_cast<const ModalRoute *>(w))
            return const_cast<ModalRoute *>(route);
    return nullptr;
}

void ModalRoute::close(QVariant value)
{
    if (m_closing)
        return;
    m_closing = true;
    // The result is settled before the exit transition, so the caller need not wait for the fade
    // or slide to end.
    m_result->complete(std::move(value));
    // During the exit, clicks already go to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (hasFocus() || isAncestorOf(QApplication::focusWidget())) {
        if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
            m_focusBefore->setFocus(Qt::PopupFocusReason);
        else
            clearFocus();
    }
    auto *host = qobject_cast<AppNavigator *>(parentWidget());
    if (m_animation)
        m_animation->stop();
    // Leaves from the current progress, so a route closed halfway through its entrance turns back
    // from there. Without a navigator as parent the duration is 0 and the route hides at once.
    m_animation = animateProgress(this, m_progress, 0.0, host ? host->m_durations.routeMs : 0,
                                  QEasingCurve::OutCubic, [this](qreal p) { applyProgress(p); },
                                  [this] {
                                      hide();
                                      // Deferred because close() is often called from a button
                                      // inside this route, whose handler must return before the
                                      // widget goes.
                                      deleteLater();
                                  });
}

void ModalRoute::enter(int durationMs)
{
    // Must come before setFocus, or the route would record itself.
    m_focusBefore = QApplication::focusWidget();
    placeContent();
    show();
    setFocus(Qt::PopupFocusReason);
    m_animation = animateProgress(this, 0.0, 1.0, durationMs, QEasingCurve::OutCubic,
                                  [this](qreal p) { applyProgress(p); }, {});
}

void ModalRoute::applyProgress(qreal progress)
{
    m_progress = progress;
    if (m_content && m_options.transition == RouteTransition::Fade) {
        if (progress >= 1.0) {
            // Removing the effect, which Qt then deletes, ends the detour through an offscreen
            // image once the content is fully opaque. An exit creates a new one.
            m_content->setGraphicsEffect(nullptr);
        } else {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(m_content);
                m_content->setGraphicsEffect(effect);
            }
            // Only the content needs this effect; the barrier and backdrop fade through the
            // painter's opacity in paintEvent.
            effect->setOpacity(progress);
        }
    }
    placeContent();
    update();
}

void ModalRoute::placeContent()
{
    if (!m_content)
        return;
    // Geometry is worked out afresh on each call from the host size, the content's hints and
    // m_progress, so this may be called at any time.
    const QRect available = rect().marginsRemoved(m_options.margins);
    const int width = qMax(0, qMin(available.width(), m_content->maximumWidth()));
    int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    if (m_content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)
        height = available.height();
    // The minimum height wins over the hint, but the space available wins over both, so tall
    // content is limited to the host less its margins.
    height = qBound(0, qMax(height, m_content->minimumHeight()), qMax(0, available.height()));
    QRect placed = QStyle::alignedRect(layoutDirection(), m_options.alignment, QSize(width, height), available);
    // Pushes the sheet down by the remaining share of the way to the bottom edge. In a host 800
    // high with the sheet's top at 500, progress 0.25 shifts it by 225 to 725, and progress 0 puts
    // it at 800, just out of view.
    if (m_options.transition == RouteTransition::SlideFromBottom)
        placed.translate(0, qRound((1.0 - m_progress) * (this->height() - placed.top())));
    m_content->setGeometry(placed);
}

void ModalRoute::resizeEvent(QResizeEvent *)
{
    placeContent();
}

void ModalRoute::setBackdrop(QPixmap backdrop)
{
    m_backdrop = std::move(backdrop);
    update();
}

void ModalRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_progress);
    // Drawn into the whole rectangle, so after a resize the older snapshot is stretched until
    // refreshBackdrops replaces it.
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    painter.fillRect(rect(), m_options.barrierColor);
}

void ModalRoute::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // the back button goes on to the navigator
        return;
    }
    // The press is left accepted whether or not the barrier is dismissible, which keeps clicks
    // from reaching the layers below.
    m_barrierPressed = !(m_content && m_content->geometry().contains(event->pos()));
}

void ModalRoute::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBarrier = !(m_content && m_content->geometry().contains(event->pos()));
    // Both press and release must fall on the barrier. A drag that starts in the content and ends
    // outside it, such as selecting text, does not close the route.
    if (event->button() == Qt::LeftButton && m_barrierPressed && onBarrier && m_options.barrierDismissible)
        dismiss();
    m_barrierPressed = false;
}

bool ModalRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, &ModalRoute::placeContent);
    return QWidget::eventFilter(watched, event);
}

bool ModalRoute::focusNextPrevChild(bool next)
{
    // Tab stays inside the route: the pages below are out of reach.
    QWidget *start = QApplication::focusWidget();
    QWidget *candidate = start ? start : this;
    // The focus chain runs through the whole window in a ring, so coming back to start means
    // nothing else qualified. With no focused widget there is no start to meet, and the guard ends
    // the walk.
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            break;
        const bool inside = candidate == this || isAncestorOf(candidate);
        if (inside && candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Reports the key as handled even when no candidate was found; returning false would let Qt
    // move the focus out of the route.
    return true;
}

// ---------------------------------------------------------------- host

AppNavigator::AppNavigator(QWidget *parent)
    : QWidget(parent), m_pageLayer(new PageLayer(this)), m_drawerLayer(new DrawerLayer(this))
{
    setFocusPolicy(Qt::ClickFocus);
}

AppNavigator *AppNavigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<const AppNavigator *>(w))
            return const_cast<AppNavigator *>(navigator);
    return nullptr;
}

void AppNavigator::setPageTransitionsBuilder(std::shared_ptr<const PageTransitionsBuilder> builder)
{
    m_transitions = std::move(builder);
}

void AppNavigator::runPageTransition(QWidget *page, QAbstractAnimation::Direction direction,
                                     std::function<void()> done)
{
    if (!m_transitions || m_durations.pageMs <= 0) {
        // Runs done before returning, so callers must update m_pages before calling this.
        done();
        return;
    }
    QAbstractAnimation *animation = m_transitions->buildTransitions(page, direction, m_durations.pageMs);
    m_pageTransitions.append(animation);
    const QPointer<QWidget> target(page);
    // Clears up before calling done: the finished animation leaves the list, and any effect the
    // transition put on the page is removed. The page may have been deleted meanwhile, hence the
    // guarded pointer.
    auto finish = [this, animation, target, done] {
        m_pageTransitions.removeAll(animation);
        if (target)
            target->setGraphicsEffect(nullptr);
        animation->deleteLater();
        done();
    };
    connect(animation, &QAbstractAnimation::finished, this, finish, Qt::SingleShotConnection);
    animation->start();
}

void AppNavigator::finishPageTransitions()
{
    // A new change of the stack first lands every transition still running.
    const QList<QPointer<QAbstractAnimation>> running = m_pageTransitions;
    // Walks a copy, because landing an animation runs its finish step, which removes it from
    // m_pageTransitions.
    for (const QPointer<QAbstractAnimation> &animation : running) {
        if (!animation)
            continue;
        // Reaching the end in its own direction makes an animation stop and emit finished at once:
        // the full duration going forward, 0 going backward. The pending hiding and deleting of
        // pages is therefore done before the stack changes again.
        animation->setCurrentTime(animation->direction() == QAbstractAnimation::Forward ? animation->totalDuration()
                                                                                         : 0);
        if (animation && animation->state() != QAbstractAnimation::Stopped)
            animation->stop();
    }
}

void AppNavigator::push(QWidget *page)
{
    finishPageTransitions();
    page->setParent(m_pageLayer);
    page->setGeometry(m_pageLayer->rect());
    m_pages.append(page);
    // The previous top page stays visible beneath the incoming one until the transition ends and
    // showOnlyTopPage hides it.
    runPageTransition(page, QAbstractAnimation::Forward, [this] { showOnlyTopPage(); });
    page->show();
    page->raise();
    emit pagesChanged();
}

void AppNavigator::replace(QWidget *page)
{
    finishPageTransitions();
    // On an empty stack there is nothing to take and this acts as a push. The old page leaves the
    // list now, so showOnlyTopPage no longer treats it as a stack page, but it is deleted only
    // after the new page has come in.
    const QPointer<QWidget> old = m_pages.isEmpty() ? nullptr : m_pages.takeLast();
    page->setParent(m_pageLayer);
    page->setGeometry(m_pageLayer->rect());
    m_pages.append(page);
    runPageTransition(page, QAbstractAnimation::Forward, [this, old] {
        if (old)
            old->deleteLater();
        showOnlyTopPage();
    });
    page->show();
    page->raise();
    emit pagesChanged();
}

bool AppNavigator::pop()
{
    if (ModalRoute *route = topRoute()) {
        route->dismiss();
        return true;
    }
    if (m_pages.size() <= 1)
        return false;
    finishPageTransitions();
    const QPointer<QWidget> leaving = m_pages.takeLast();
    // The page below was hidden while covered, so it has to be shown before the leaving page moves
    // off it.
    if (QWidget *below = topPage())
        below->show();
    if (leaving) {
        leaving->raise();
        runPageTransition(leaving, QAbstractAnimation::Backward, [this, leaving] {
            if (leaving)
                leaving->deleteLater();
            showOnlyTopPage();
        });
    }
    emit pagesChanged();
    return true;
}

void AppNavigator::replaceAll(QWidget *page)
{
    // routes() returns a separate list, so closing routes while walking it is fine.
    for (ModalRoute *route : routes())
        route->dismiss();
    closeDrawer();
    finishPageTransitions();
    QList<QPointer<QWidget>> old = m_pages;
    m_pages.clear();
    page->setParent(m_pageLayer);
    page->setGeometry(m_pageLayer->rect());
    m_pages.append(page);
    // The old pages are held by guarded pointers, so one deleted during the transition is skipped.
    runPageTransition(page, QAbstractAnimation::Forward, [this, old] {
        for (const QPointer<QWidget> &p : old)
            if (p)
                p->deleteLater();
        showOnlyTopPage();
    });
    page->show();
    page->raise();
    emit pagesChanged();
}

QWidget *AppNavigator::topPage() const
{
    for (qsizetype i = m_pages.size() - 1; i >= 0; --i)
        if (m_pages[i])
            return m_pages[i];
    return nullptr;
}

QList<QWidget *> AppNavigator::pages() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &page : m_pages)
        if (page)
            result.append(page);
    return result;
}

void AppNavigator::showOnlyTopPage()
{
    // Drops pages deleted from outside. This method only hides; showing the top page is up to the
    // callers.
    m_pages.removeAll(nullptr);
    QWidget *top = topPage();
    for (QObject *child : m_pageLayer->children()) {
        auto *page = qobject_cast<QWidget *>(child);
        if (!page || page == top)
            continue;
        // Pages on their way out keep showing until their transition has ended.
        if (m_pages.contains(page))
            page->hide();
    }
}

void AppNavigator::openDrawer(QWidget *drawer)
{
    m_drawerLayer->open(drawer);
    // open() raises the drawer layer above all its siblings; this puts routes, bars, toasts and
    // banners back over it.
    restack();
    emit drawerChanged(true);
}

void AppNavigator::closeDrawer()
{
    if (!isDrawerOpen())
        return;
    m_drawerLayer->close();
    // Sent when the slide out starts, not when it ends, in line with isDrawerOpen().
    emit drawerChanged(false);
}

bool AppNavigator::isDrawerOpen() const
{
    return m_drawerLayer->drawer() != nullptr;
}

QWidget *AppNavigator::drawer() const
{
    return m_drawerLayer->drawer();
}

ModalRoute *AppNavigator::openRoute(QWidget *content, const ModalRouteOptions &options)
{
    QPixmap backdrop;
    // Taken before the route exists, so the route cannot appear in its own backdrop.
    if (options.backdropBlurSigma > 0)
        backdrop = snapshotBelow(nullptr);
    auto *route = new ModalRoute(this, content, options);
    route->setGeometry(rect());
    if (options.backdropBlurSigma > 0)
        route->setBackdrop(frosted(backdrop, options.backdropBlurSigma));
    m_routes.append(route);
    // Settles the order before enter() shows the route, so it does not appear above bars, toasts
    // or banners.
    restack();
    route->enter(m_durations.routeMs);
    return route;
}

QList<ModalRoute *> AppNavigator::routes() const
{
    QList<ModalRoute *> open;
    for (const QPointer<ModalRoute> &route : m_routes)
        if (route && !route->isClosing())
            open.append(route);
    return open;
}

ModalRoute *AppNavigator::topRoute() const
{
    const QList<ModalRoute *> open = routes();
    return open.isEmpty() ? nullptr : open.last();
}

void AppNavigator::addMessageBar(QWidget *bar)
{
    bar->setParent(this);
    m_messageBars.append(bar);
    // Deleting a bar moves those above it down on the next event loop turn.
    connect(bar, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &AppNavigator::layoutEntries); });
    layoutEntries();
    bar->show();
    restack();
}

void AppNavigator::addToast(QWidget *toast)
{
    toast->setParent(this);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setFocusPolicy(Qt::NoFocus);
    m_toasts.append(toast);
    toast->setGeometry(rect());
    toast->show();
    restack();
}

void AppNavigator::addTopBanner(QWidget *banner)
{
    banner->setParent(this);
    m_topBanners.append(banner);
    banner->show();
    restack();
}

void AppNavigator::restack()
{
    // The loops below call through the pointers unchecked, so null entries must go first. Each
    // raise puts its widget on top of all siblings, so the order of the loops is the order of the
    // layers and the order within a list is the order of adding.
    m_routes.removeAll(nullptr);
    m_messageBars.removeAll(nullptr);
    m_toasts.removeAll(nullptr);
    m_pageLayer->lower();
    m_drawerLayer->raise();
    for (const QPointer<ModalRoute> &route : std::as_const(m_routes))
        route->raise();
    for (const QPointer<QWidget> &bar : std::as_const(m_messageBars))
        bar->raise();
    for (const QPointer<QWidget> &toast : std::as_const(m_toasts))
        toast->raise();
    m_topBanners.removeAll(nullptr);
    for (const QPointer<QWidget> &banner : std::as_const(m_topBanners))
        banner->raise();
}

void AppNavigator::layoutEntries()
{
    m_messageBars.removeAll(nullptr);
    m_toasts.removeAll(nullptr);
    m_pageLayer->setGeometry(rect());
    m_drawerLayer->setGeometry(rect());
    for (const QPointer<ModalRoute> &route : std::as_const(m_routes))
        if (route)
            route->setGeometry(rect());
    // Bars stack upwards from the bottom, the oldest lowest. In a host 600 high, two bars 48 high
    // get tops at 552 and 504.
    int bottom = height();
    for (const QPointer<QWidget> &bar : std::as_const(m_messageBars)) {
        const int h = bar->hasHeightForWidth() ? bar->heightForWidth(width()) : bar->sizeHint().height();
        bottom -= h;
        bar->setGeometry(0, bottom, width(), h);
    }
    for (const QPointer<QWidget> &toast : std::as_const(m_toasts))
        toast->setGeometry(rect());
}

QPixmap AppNavigator::snapshotBelow(const ModalRoute *route)
{
    QWidget *top = window();
    // A null pixmap means there is nothing to grab; frosted passes it through and paintEvent then
    // draws the barrier alone.
    if (!top || width() <= 0 || height() <= 0)
        return {};
    // Everything from the route up is moved out of sight for the grab.
    QList<QPair<QPointer<QWidget>, QRect>> lifted;
    auto lift = [&](QWidget *w) {
        if (w && w->isVisible()) {
            lifted.append({w, w->geometry()});
            // Moved just past the host's bottom edge rather than hidden, because hiding a widget
            // would take the focus from it.
            w->move(w->x(), height() + w->height() + 1);
        }
    };
    bool above = route == nullptr;
    for (const QPointer<ModalRoute> &r : std::as_const(m_routes)) {
        // Once the given route is met the flag stays set, so that route and those above it are
        // lifted while the routes below stay in the picture.
        above = above || r == route;
        if (above)
            lift(r);
    }
    for (const QPointer<QWidget> &bar : std::as_const(m_messageBars))
        lift(bar);
    for (const QPointer<QWidget> &toast : std::as_const(m_toasts))
        lift(toast);
    for (const QPointer<QWidget> &banner : std::as_const(m_topBanners))
        lift(banner);
    // Grabs from the window, cut to the host's area, so whatever the window paints behind the host
    // is included. The geometries are restored right after, before the event loop can repaint.
    const QPixmap snapshot = top->grab(QRect(mapTo(top, QPoint(0, 0)), size()));
    for (const auto &[w, geometry] : lifted)
        if (w)
            w->setGeometry(geometry);
    return snapshot;
}

void AppNavigator::refreshBackdrops()
{
    m_backdropRefreshQueued = false;
    // Goes from bottom to top, so a route's new backdrop is already in place when the routes above
    // it take their snapshots.
    for (const QPointer<ModalRoute> &route : std::as_const(m_routes)) {
        if (!route || route->options().backdropBlurSigma <= 0)
            continue;
        route->setBackdrop(frosted(snapshotBelow(route), route->options().backdropBlurSigma));
    }
}

void AppNavigator::resizeEvent(QResizeEvent *)
{
    layoutEntries();
    bool blurred = false;
    for (const QPointer<ModalRoute> &route : std::as_const(m_routes))
        blurred = blurred || (route && route->options().backdropBlurSigma > 0);
    // A drag of the window edge sends many resizes; the flag folds those that arrive before the
    // timer fires into one costly grab and blur.
    if (blurred && !m_backdropRefreshQueued) {
        m_backdropRefreshQueued = true;
        QTimer::singleShot(0, this, &AppNavigator::refreshBackdrops);
    }
}

bool AppNavigator::isBackKey(const QKeyEvent *event)
{
    // The keypad flag is dropped because macOS sets it on the arrow keys, where Alt+Left would
    // otherwise not match.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Left && mods == Qt::AltModifier) || event->key() == Qt::Key_Back;
}

bool AppNavigator::isDismissKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool AppNavigator::handleKey(const QKeyEvent *event)
{
    if (isDismissKey(event))
        return dismissTop();
    return isBackKey(event) && back();
}

bool AppNavigator::dismissTop()
{
    if (ModalRoute *route = topRoute()) {
        // A route whose content handles back itself (a dialog that only its
        // own button closes) decides; any other closes without a value.
        if (auto *handler = dynamic_cast<BackRequestHandler *>(route->content()))
            handler->handleBackRequest();
        else
            route->dismiss();
        // Counts as handled even if the content chose to stay open, so back() does not go on to
        // the drawer or the page beneath.
        return true;
    }
    if (isDrawerOpen()) {
        closeDrawer();
        return true;
    }
    return false;
}

bool AppNavigator::back()
{
    if (dismissTop())
        return true;
    if (auto *handler = dynamic_cast<BackRequestHandler *>(topPage())) {
        handler->handleBackRequest();
        return true;
    }
    // No route is open at this point, so pop() either removes a page or returns false at the last
    // one.
    return pop();
}

void AppNavigator::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        return;
    // Keys not used here go on to the parent widget.
    event->ignore();
}

void AppNavigator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton && back())
        return;
    event->ignore();
}
