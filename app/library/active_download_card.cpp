/*
 * Builds a card for the one download the main page is busy with. modelFor merges the page's inputs
 * with the registry's running task into a plain model, without touching a widget, and refresh
 * pushes that model into the widgets. Both setInputs and the registry's changed signal lead to
 * refresh, which recomputes the model from scratch, so the two sources may arrive in either order.
 * The buttons call the owner's handlers and change nothing here; the card follows when new inputs
 * or a registry change come in.
 */
#include "library/active_download_card.h"

#include "library/download_progress_widgets.h"

#include "kit/app_button_base.h"
#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_progress.h"
#include "kit/app_theme.h"
#include "kit/app_text_block.h"
#include "kit/glass_painting.h"
#include "platform/bidi_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

bool isPlaceholderPercent(const QString &percent)
{
    // These texts say nothing about how far the download is, so modelFor falls back to the page's
    // own percent.
    return percent.isEmpty() || percent == QLatin1String("0.0%") || percent.contains(QStringLiteral("متوقف"));
}

} // namespace

ActiveDownloadCard::Model ActiveDownloadCard::modelFor(const Inputs &in, const ActiveDownloadTaskPtr &running)
{
    Model model;
    // A download the page reports counts only with a link; a registry task or a pause is enough by
    // itself.
    model.visible = running || (in.isDownloading && in.activeUrl) || in.isPaused;

    if (in.activeTitle && !in.activeTitle->isEmpty())
        model.title = *in.activeTitle;
    else if (running && !running->title.isEmpty())
        model.title = running->title;
    else if (!in.videoTitle.isEmpty())
        model.title = in.videoTitle;
    else
        model.title = QStringLiteral("مقطع فيديو قيد التحميل");

    if (running && !isPlaceholderPercent(running->percent))
        model.percent = running->percent;
    else
        model.percent = in.percent.isEmpty() ? QStringLiteral("جاري التحميل...") : in.percent;

    // A task at 0 does not hide the page's value: task 0 and page 0.4 give 0.4.
    model.progress = running && running->progress > 0 ? running->progress : in.progress;
    model.speed = running && !running->speed.isEmpty() ? running->speed : in.speed;
    model.eta = running && !running->eta.isEmpty() ? running->eta : in.eta;
    model.paused = in.isPaused || (running && running->isPaused);
    // A paused download has no speed and no time left: the last ones it had
    // would read as if it were still running.
    if (model.paused) {
        model.speed.clear();
        model.eta.clear();
    }
    // The merge stage is recognised by the text that arrives in the speed field. Since a pause has
    // just cleared that field, a paused model is never merging.
    model.merging = model.speed.startsWith(QStringLiteral("المرحلة")) ||
                    model.speed.contains(QStringLiteral("دمج المسارات"));

    // Stays empty when the card is shown for a registry task that is not merging while the page
    // itself is not downloading; refresh then hides the line.
    if (model.paused)
        model.statusLine = QStringLiteral("متوقف مؤقتاً");
    else if (model.merging)
        model.statusLine = QStringLiteral("جاري دمج ومعالجة المسارات...");
    else if (in.isDownloading)
        model.statusLine = QStringLiteral("جاري التحميل... ") +
                           (model.speed.isEmpty() ? QString()
                                                  : QStringLiteral("(") + isolatedLeftToRight(model.speed) + QStringLiteral(")"));

    QStringList details;
    if (!model.speed.isEmpty()) {
        if (model.merging) {
            // Takes the first text in parentheses: a speed text ending in (45%) gives 45%. Without
            // parentheses a general wording is used. Static, so that the pattern is set up once.
            static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]+)\\)"));
            const QRegularExpressionMatch match = inParentheses.match(model.speed);
            details << QStringLiteral("الإنجاز: ") +
                           (match.hasMatch() ? isolatedLeftToRight(match.captured(1)) : QStringLiteral("معالجة المسارات"));
        } else {
            details << QStringLiteral("السرعة: ") + isolatedLeftToRight(model.speed);
        }
    }
    if (!model.eta.isEmpty())
        details << QStringLiteral("المتبقي: ") + isolatedLeftToRight(model.eta);
    // Joining a list keeps the separator out when just one of the parts is there.
    model.detailsLine = details.join(QStringLiteral("   •   "));
    model.accent = QColor::fromRgba(model.paused ? AppPalette::amber : AppPalette::violet);
    return model;
}

ActiveDownloadCard::ActiveDownloadCard(Handlers handlers, QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_mark = new DownloadMark(content);
    top->addWidget(m_mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = new AppTextBlock(QString(), {QColor(Qt::white), 14, QFont::Bold}, 0, content);
    m_title->setMaxLines(1);
    texts->addWidget(m_title);
    m_status = plainLabel(QString(), {withOpacity(AppPalette::white, 70), 11.5, QFont::DemiBold}, content);
    texts->addWidget(m_status);
    top->addLayout(texts, 1);
    m_percent = new PercentBadge(content);
    top->addWidget(m_percent, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_bar = new AppProgressStrip(content);
    column->addWidget(m_bar);
    m_details = plainLabel(QString(), {withOpacity(AppPalette::white, 65), 11.5}, content);
    column->addWidget(m_details);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Left blank here; the refresh at the end of the constructor gives it a label and an action.
    m_primary = new AppPillButton({}, content);
    m_cancel = new AppPillButton({QStringLiteral("إلغاء التحميل"),
                                  [this] {
                                      // Tested at the tap, so an owner that set no handler gets a
                                      // button that does nothing.
                                      if (m_handlers.onCancel)
                                          m_handlers.onCancel();
                                  },
                                  QStringLiteral("close"), QColor::fromRgba(AppPalette::red)},
                                 content);
    buttons->addWidget(m_primary, 1);
    buttons->addWidget(m_cancel, 1);
    column->addLayout(buttons);

    AppGlassCard::Options card;
    card.padding = QMargins(16, 14, 16, 14);
    card.borderRadius = 18;
    m_card = new AppGlassCard(content, card, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    connect(&ActiveDownloadsService::instance(), &ActiveDownloadsService::changed, this, &ActiveDownloadCard::refresh);
    // Needs the widgets above to exist, so it comes last and gives the card its first state.
    refresh();
}

void ActiveDownloadCard::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    refresh();
}

void ActiveDownloadCard::refresh()
{
    m_model = modelFor(m_inputs, ActiveDownloadsService::instance().currentActiveTask());
    setVisible(m_model.visible);
    m_card->setLook(m_model.accent, withOpacity(m_model.accent, 45));
    m_mark->set(m_model.paused, m_model.accent, m_model.visible);
    m_title->setText(m_model.title);
    m_status->setText(m_model.statusLine);
    m_status->setVisible(!m_model.statusLine.isEmpty());
    m_percent->set(m_model.percent, m_model.accent);
    m_bar->set(m_model.progress, m_model.accent);
    m_details->setText(m_model.detailsLine);
    m_details->setVisible(!m_model.detailsLine.isEmpty());
    // Resume stays on offer even when canPause is false; a running download that cannot be paused
    // shows just the cancel button.
    m_primary->setVisible(m_model.paused || m_inputs.canPause);
    if (m_model.paused) {
        // A resume waits until the paused run has given its final reply.
        std::function<void()> onResume;
        // Without an action the button also turns grey; the first refresh after canResume turns
        // true brings both back.
        if (m_inputs.canResume)
            onResume = [this] {
                if (m_handlers.onResume)
                    m_handlers.onResume();
            };
        const QColor teal = QColor::fromRgba(m_inputs.canResume ? AppPalette::teal : AppPalette::grey);
        m_primary->setOptions({QStringLiteral("استئناف"), onResume, QStringLiteral("play_arrow"), teal});
    } else {
        m_primary->setOptions({QStringLiteral("إيقاف مؤقت"),
                               [this] {
                                   if (m_handlers.onPause)
                                       m_handlers.onPause();
                               },
                               QStringLiteral("pause"), QColor::fromRgba(AppPalette::amber)});
    }
}
