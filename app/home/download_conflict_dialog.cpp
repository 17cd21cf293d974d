/*
 * Builds a modal that offers choices about a new link while another download runs, and reports the
 * answer through callbacks. The entry point starts a coroutine that assembles the body, opens it
 * and suspends until the dialog closes. A choice button closes the dialog with a ConflictChoice
 * number, which is what the coroutine wakes up with, and it then picks the handler. Keeping the
 * running download and leaving without a choice both end with no handler called.
 */
#include "home/download_conflict_dialog.h"

#include "kit/app_dialogs.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "platform/app_fonts.h"
#include "kit/tap_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The value travels through the dialog as a plain int, so the buttons cast to int when closing and
// runConflictDialog casts again when comparing. Both sides must use the same enumerators.
enum class ConflictChoice { saveForLater = 1, replace = 2, keep = 3 };

// The amber box naming the running download.
class RunningDownloadBox : public QWidget
{
public:
    explicit RunningDownloadBox(const QString &title, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("runningDownload"));
        const QColor amber = QColor::fromRgba(AppPalette::amber);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *glyph = new QLabel(QString(AppFonts::iconGlyph(QStringLiteral("downloading"))), this);
        glyph->setTextFormat(Qt::PlainText);
        glyph->setFont(iconFont(22));
        glyph->setStyleSheet(QStringLiteral("color: %1;").arg(amber.name()));
        glyph->setAlignment(Qt::AlignTop);
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new AppTextBlock(QStringLiteral("جاري تحميل:"), TextStyle{amber, 12, QFont::Bold}));
        // The fallback text stands in for an empty title alone; a title of spaces is shown as it
        // is.
        m_title = new AppTextBlock(title.isEmpty() ? QStringLiteral("مقطع فيديو آخر") : title,
                                   TextStyle{QColor::fromRgba(AppPalette::white), 13, QFont::DemiBold}, 1.4);
        m_title->setObjectName(QStringLiteral("runningTitle"));
        m_title->setMaxLines(2);
        texts->addWidget(m_title);
        row->addLayout(texts, 1);
    }

    AppTextBlock *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassPainting::paintRoundedBox(painter, QRectF(rect()), 14, withOpacity(AppPalette::amber, 12),
                                       withOpacity(AppPalette::amber, 30), 1);
    }

private:
    AppTextBlock *m_title;
};

// One of the three choices: a glyph and a label centred on a rounded box.
class ChoiceButton : public QWidget
{
public:
    struct Look
    {
        QString glyph;
        QString label;
        QList<QColor> fill; // diagonal
        QColor border;
        std::optional<QColor> glow;
        QColor textColor;
        qreal fontSize;
        int height;
    };

    ChoiceButton(Look look, std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_look(std::move(look)), m_tap(new TapSurface(this, std::move(onTap)))
    {
        setFixedHeight(m_look.height);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(m_look.label);
        if (m_look.glow) {
            // The colour is copied into the lambda, and the glow goes to a separate layer below
            // the button because a widget's own painting is clipped to its rectangle.
            const QColor glow = *m_look.glow;
            OverflowLayer::attach(this, OverflowLayer::Stacking::Below, QMargins(16, 16, 16, 16),
                                  [glow](QPainter &painter, const QRectF &owner) {
                                      GlassPainting::paintBoxShadows(painter, owner, 14, {{glow, 14, -2, {0, 4}}});
                                  });
        }
    }

    QString label() const { return m_look.label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box = QRectF(rect());
        GlassPainting::paintRoundedBox(painter, box, 14, GlassPainting::diagonalGradient(box, m_look.fill),
                                       m_look.border, 1.2);
        QPainterPath clip;
        clip.addRoundedRect(box, 14, 14);
        m_tap->paint(painter, clip);

        // Glyph then label, centred as a pair in the reading direction.
        const QFont font = TextStyle{m_look.textColor, m_look.fontSize, QFont::Bold}.font();
        const QFontMetricsF metrics(font);
        const qreal glyphSize = m_look.fontSize + 5;
        const qreal gap = 8;
        // The 24 leaves 12 pixels at each side. With fontSize 13 and a box 300 wide, the glyph
        // takes 18 and the gap 8, so the label may use 250 before it is elided.
        const qreal available = box.width() - 24 - glyphSize - gap;
        const QString text = metrics.elidedText(m_look.label, Qt::ElideRight, available);
        const qreal total = glyphSize + gap + metrics.horizontalAdvance(text);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // start is the edge where reading begins: the right end of the pair in a right-to-left
        // layout, else the left end. For a box 300 wide, fontSize 13 and a label of 100, total is
        // 126. Left to right, start is 87, the glyph is centred at 96 and the text runs from 113
        // to 213; right to left, start is 213, the glyph is centred at 204 and the text runs from
        // 87 to 187.
        const qreal start = box.center().x() + (rtl ? total / 2 : -total / 2);
        const qreal glyphCenter = rtl ? start - glyphSize / 2 : start + glyphSize / 2;
        GlassPainting::paintIcon(painter, QPointF(glyphCenter, box.center().y()), m_look.glyph, glyphSize,
                                 m_look.textColor);
        const qreal textWidth = total - glyphSize - gap;
        const QRectF textBox(rtl ? start - total : start + glyphSize + gap, box.top(), textWidth, box.height());
        painter.setFont(font);
        painter.setPen(m_look.textColor);
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, text);
    }

private:
    Look m_look;
    TapSurface *m_tap;
};

// The parameters are taken by value because the coroutine outlives the call that started it, and
// references could dangle after the first suspension. context is a QPointer, so it reads as null
// once the widget is destroyed. The handlers run without looking at context again, so what they
// capture has to live until the dialog has closed.
QCoro::Task<> runConflictDialog(QPointer<QWidget> context, QString runningTitle, std::function<void()> onSaveForLater,
                                std::function<void()> onReplace)
{
    std::optional<int> choice;
    try {
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("conflictBody"));
        // The button actions hold this guarded pointer, not body itself, so a tap handled after
        // the body is gone passes null instead of a dangling address.
        QPointer<QWidget> bodyHandle(body);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new RunningDownloadBox(runningTitle));
        column->addSpacing(14);
        // Two paragraphs with an empty line between them.
        const TextStyle explanationStyle{withOpacity(AppPalette::white, 88), 13};
        column->addWidget(new AppTextBlock(
            QStringLiteral("لا يمكن تحميل أكثر من فيديو معاً في نفس الوقت لتفادي المشاكل وتلف الملفات."),
            explanationStyle, 1.5));
        // The blank line is one line of text high: 13 * 1.5 = 19.5, rounded to 20 pixels.
        column->addSpacing(qRound(explanationStyle.size * 1.5));
        column->addWidget(new AppTextBlock(
            QStringLiteral("يمكنك حفظ هذا الرابط الجديد مباشرة في قائمة الروابط للتحميل لاحقاً بضغطة زر، أو إيقاف "
                           "التحميل الحالي والبدء بهذا المقطع الآن:"),
            explanationStyle, 1.5));
        column->addSpacing(18);

        const auto choose = [bodyHandle](ConflictChoice value) {
            return [bodyHandle, value] { AppDialogs::close(bodyHandle.data(), int(value)); };
        };
        const QColor violet = QColor::fromRgba(AppPalette::violet);
        auto *save = new ChoiceButton({QStringLiteral("bookmark_add"), QStringLiteral("إضافة وحفظ الرابط (للتحميل لاحقاً)"),
                                       {withOpacity(violet, 92), withOpacity(0xFF6D28D9, 95)},
                                       withOpacity(AppPalette::lilac, 70),
                                       withOpacity(violet, 40),
                                       QColor::fromRgba(AppPalette::white),
                                       13,
                                       46},
                                      choose(ConflictChoice::saveForLater));
        save->setObjectName(QStringLiteral("saveForLaterChoice"));
        auto *replace = new ChoiceButton({QStringLiteral("swap_horiz"), QStringLiteral("إيقاف التحميل الحالي وبدء هذا المقطع"),
                                          {withOpacity(0xFF7F1D1D, 90), withOpacity(0xFF450A0A, 92)},
                                          withOpacity(0xFFEF4444, 55),
                                          std::nullopt,
                                          QColor::fromRgba(0xFFFECACA),
                                          13,
                                          46},
                                         choose(ConflictChoice::replace));
        replace->setObjectName(QStringLiteral("replaceChoice"));
        auto *keep = new ChoiceButton({QStringLiteral("close"), QStringLiteral("إلغاء ومتابعة التحميل الحالي"),
                                       {withOpacity(AppPalette::white, 5), withOpacity(AppPalette::white, 3)},
                                       withOpacity(AppPalette::white, 10),
                                       std::nullopt,
                                       withOpacity(AppPalette::white, 60),
                                       12,
                                       40},
                                      choose(ConflictChoice::keep));
        keep->setObjectName(QStringLiteral("keepChoice"));
        column->addWidget(save);
        column->addSpacing(10);
        column->addWidget(replace);
        column->addSpacing(10);
        column->addWidget(keep);

        const QString icon = QStringLiteral("hourglass_top");
        const QString heading = QStringLiteral("تنبيه: يوجد تحميل نشط حالياً");
        choice = co_await AppDialogs::show<int>(context.data(), body, icon, heading);
    } catch (...) {
        // A failure while building or showing the dialog counts as no choice. The handlers run
        // after the try block, so an exception thrown by one of them is not swallowed here.
        choice.reset();
    }
    // An empty optional equals no number, so without a choice both tests fail. A handler may be an
    // empty function and is checked before the call.
    if (choice == int(ConflictChoice::saveForLater) && onSaveForLater)
        onSaveForLater();
    else if (choice == int(ConflictChoice::replace) && onReplace)
        onReplace();
}

} // namespace

void showDownloadConflictDialog(QWidget *context, QString runningTitle, std::function<void()> onSaveForLater,
                                std::function<void()> onReplace)
{
    // Dropping the returned task does not stop it: a QCoro task starts at once and runs on by
    // itself, so this call returns when the coroutine first suspends.
    runConflictDialog(context, std::move(runningTitle), std::move(onSaveForLater), std::move(onReplace));
}
