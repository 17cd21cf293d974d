/*
 * Shows short messages one after another on the outermost navigator. A queue object living as the
 * navigator's child holds the waiting messages and is created by the first message shown. A timer
 * deletes the bar on screen, and its destruction brings up the next one.
 */
#include "kit/app_message_bar.h"

#include "kit/app_dialogs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace {
constexpr qreal kPadX = 16;

TextStyle barTextStyle()
{
    return TextStyle{QColor::fromRgba(AppPalette::white), 14};
}
} // namespace

// The bars of one navigator: one on screen, the others waiting their turn.
class MessageBarQueue : public QObject
{
public:
    // As the navigator's child the queue is deleted with it, along with the messages still
    // waiting.
    explicit MessageBarQueue(AppNavigator *navigator) : QObject(navigator), m_navigator(navigator)
    {
        setObjectName(QStringLiteral("messageBarQueue"));
    }

    static MessageBarQueue *of(const QWidget *context, bool create)
    {
        AppNavigator *navigator = AppDialogs::rootNavigator(context);
        if (!navigator)
            return nullptr;
        // The class has no Q_OBJECT, so the object name is what tells the queue from other
        // children; it must match the one set in the constructor.
        auto *queue = navigator->findChild<MessageBarQueue *>(QStringLiteral("messageBarQueue"),
                                                              Qt::FindDirectChildrenOnly);
        if (!queue && create)
            queue = new MessageBarQueue(navigator);
        return queue;
    }

    void enqueue(QString message, AppMessageBarOptions options)
    {
        m_waiting.enqueue(Entry{std::move(message), std::move(options)});
        // With A, B and C enqueued in a row, A shows at once and two are pending; when A goes, B
        // shows and one is left.
        if (!m_current)
            showNext();
    }

    AppMessageBar *current() const { return m_current; }
    int pending() const { return int(m_waiting.size()); }

private:
    struct Entry
    {
        QString message;
        AppMessageBarOptions options;
    };

    void showNext()
    {
        if (m_waiting.isEmpty() || !m_navigator)
            return;
        const Entry next = m_waiting.dequeue();
        auto *bar = new AppMessageBar(next.message,
                                      next.options.backgroundColor.value_or(QColor::fromRgba(AppMessageBar::kDefaultColor)));
        m_current = bar;
        // Tied to destruction rather than to the timer, so the queue moves on even if the bar is
        // deleted early.
        connect(bar, &QObject::destroyed, this, [this] { showNext(); });
        m_navigator->addMessageBar(bar);
        // The time runs from when the bar is shown, not from when it was enqueued. With the bar as
        // context, the timer does nothing once the bar is gone.
        QTimer::singleShot(next.options.duration, bar, &QObject::deleteLater);
    }

    QPointer<AppNavigator> m_navigator;
    QPointer<AppMessageBar> m_current;
    QQueue<Entry> m_waiting;
};

void AppMessageBar::show(QWidget *context, const QString &message, AppMessageBarOptions options)
{
    // Without a navigator above context the message is dropped.
    if (MessageBarQueue *queue = MessageBarQueue::of(context, true))
        queue->enqueue(message, std::move(options));
}

AppMessageBar *AppMessageBar::current(const QWidget *context)
{
    // Asking doesn't create a queue.
    MessageBarQueue *queue = MessageBarQueue::of(context, false);
    return queue ? queue->current() : nullptr;
}

int AppMessageBar::pendingCount(const QWidget *context)
{
    MessageBarQueue *queue = MessageBarQueue::of(context, false);
    return queue ? queue->pending() : 0;
}

AppMessageBar::AppMessageBar(QString message, QColor color) : m_message(std::move(message)), m_color(color)
{
    // Carries the full message even where the painted text is elided.
    setAccessibleName(m_message);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString AppMessageBar::shownText() const
{
    // A bar 20 wide would leave 20 - 32 = -12 for the text; the lower bound makes that 0.
    return QFontMetricsF(barTextStyle().font()).elidedText(m_message, Qt::ElideRight, qMax(0.0, width() - 2 * kPadX));
}

QSize AppMessageBar::sizeHint() const
{
    return QSize(int(QFontMetricsF(barTextStyle().font()).horizontalAdvance(m_message) + 2 * kPadX), kHeight);
}

void AppMessageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    const TextStyle style = barTextStyle();
    painter.setFont(style.font());
    painter.setPen(style.color);
    const QRectF line = QRectF(rect()).adjusted(kPadX, 0, -kPadX, 0);
    // The bar is right to left whatever lies around it.
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(line, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
