/*
 * Builds the update dialog, runs its download display and reports its closing back to the update
 * service. What the user sees beyond the fixed header and notes comes from one state struct:
 * callbacks change the struct, then a single method pushes it into the widgets. Progress arrives
 * either from callbacks of a download started here or, for a dialog opened later, from the shared
 * download monitor. The presenter at the end opens the dialog in a modal route, lets the dialog
 * filter that route's mouse events and tells the service once when it is gone.
 */
#include "backend/update_dialog_content.h"

#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "kit/while_visible_animation.h"
#include "platform/bidi_text.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/update_package_download.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr QRgb kForcedRed = 0xFFEF4444;
constexpr QRgb kViolet = 0xFF8B5CF6;

// The header's icon tile; the dialog scales it while it pulses.
class IconTile : public QWidget
{
public:
    // The accent is fixed for the tile's lifetime; only the scale changes afterwards. The glyph is
    // a separate child widget, so scaling here affects the painted box and leaves the glyph at its
    // size.
    IconTile(QColor accent, QWidget *parent) : QWidget(parent), m_accent(accent)
    {
        setObjectName(QStringLiteral("iconTile"));
        setFixedSize(58, 58);
    }
    void setScale(double scale)
    {
        m_scale = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre before scaling, and back after, makes the tile grow
        // evenly on all sides. Scaling alone would push it towards the bottom right.
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        painter.translate(-centre);
        // The 4 pixel inset is the room for the pulse: the box is 50 wide in a 58 wide tile, 54 at
        // scale 1.08, and with the scaled outline about 55.3, so it is not cut at the widget's
        // edge.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(withOpacity(m_accent, 55), 1.2));
        painter.setBrush(withOpacity(m_accent, 18));
        painter.drawRoundedRect(box, 14, 14);
    }

private:
    QColor m_accent;
    double m_scale = 1.0;
};

// A rounded box in a tone: the notice, the progress, the success and the error boxes.
QWidget *toneBox(QColor tone, QVBoxLayout *&column)
{
    // The box has no parent yet; the layout it is added to gives it one. The caller gets the inner
    // column through the reference and fills it.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("toneBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the border and fill on the box itself; a bare rule would
    // be inherited by the labels inside. HexArgb is needed because the default colour name drops
    // the alpha.
    box->setStyleSheet(QStringLiteral("#toneBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(withOpacity(tone, 12).name(QColor::HexArgb), withOpacity(tone, 40).name(QColor::HexArgb)));
    column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    return box;
}

QLabel *wrappedLabel(const QString &text, const TextStyle &style, Qt::Alignment alignment = Qt::AlignCenter)
{
    // Callers that pass AlignLeading get the reading start, which is the right edge in this
    // right-to-left dialog.
    QLabel *label = plainLabel(text, style);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

QString megabytes(qint64 bytes)
{
    // Counts 1048576 bytes as one MB with one decimal, so 1572864 gives "1.5 MB". The isolation
    // keeps number and unit in order inside the surrounding Arabic text.
    return isolatedLeftToRight(QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB"));
}

} // namespace

// ------------------------------------------------------------ progress bar

UpdateProgressBar::UpdateProgressBar(QColor color, QWidget *parent)
    : QWidget(parent), m_color(color), m_sweep(new WhileVisibleAnimation(this, 1200, this))
{
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each step of the sweep only requests a repaint; paintEvent reads the animation's current
    // value itself. The sweep starts at once because the initial progress of 0 counts as
    // indeterminate.
    connect(m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_sweep->setRunning(true);
}

void UpdateProgressBar::setProgress(double progress)
{
    // Values out of range are pulled in: 1.3 becomes 1, and a negative fraction becomes 0, which
    // switches the bar to the moving segment. The sweep is stopped as soon as a real fraction is
    // known, so it no longer causes repaints.
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_sweep->setRunning(isIndeterminate());
    update();
}

void UpdateProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(AppPalette::white, 10));
    painter.drawRoundedRect(track, 5, 5);
    painter.setBrush(m_color);
    // The bar fills from the reading start: the right in right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (!isIndeterminate()) {
        // At 0.25 on a 200 wide track the fill is 50 wide, starting at 0 in left-to-right and at
        // 150 in right-to-left.
        const qreal width = track.width() * m_progress;
        painter.drawRoundedRect(QRectF(rtl ? track.right() - width : track.left(), 0, width, track.height()), 5, 5);
        return;
    }
    // The segment enters and leaves fully outside the track. On a 200 wide track it is 60 wide,
    // and as the value goes from 0 to 1 its left edge travels from -60 to 200; at 0.5 it is at 70.
    // In right-to-left the same travel is mirrored, from 200 down to -60.
    const qreal segment = track.width() * 0.3;
    const qreal travel = (track.width() + segment) * m_sweep->currentValue().toDouble() - segment;
    const qreal left = rtl ? track.right() - travel - segment : travel;
    painter.setClipRect(track);
    painter.drawRoundedRect(QRectF(left, 0, segment, track.height()), 5, 5);
}

// ------------------------------------------------------------ the dialog

ModalRouteOptions UpdateDialogContent::routeOptions()
{
    ModalRouteOptions options = AppDialogs::routeOptions();
    // The dialog decides on barrier clicks itself: only when it may be closed.
    options.barrierDismissible = false;
    return options;
}

// Builds the widgets once, including boxes that are not needed yet; applyState later only shows,
// hides and refills them. The notice and the pulse exist only in a forced dialog, so their
// pointers stay null otherwise.
UpdateDialogContent::UpdateDialogContent(AppVersionInfo info, bool forced, QWidget *parent)
    : QWidget(parent), m_info(std::move(info)), m_forced(forced),
      m_accent(QColor::fromRgba(forced ? kForcedRed : kViolet))
{
    // Child widgets inherit this direction, which is also what makes the progress bar fill from
    // the right.
    setLayoutDirection(Qt::RightToLeft);
    // Leaves the corners outside the rounded card see-through, since paintEvent fills only the
    // rounded shape.
    setAttribute(Qt::WA_TranslucentBackground);
    // The card paints its own gradient: no label may take a window style's fill.
    setStyleSheet(QStringLiteral("QLabel, #iconTile { background: transparent; }"));
    setMaximumWidth(460);
    // The Maximum policy lets the card be squeezed vertically but not stretched past its size
    // hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 24, 22, 20);
    column->setSpacing(14);

    // Header: tile, title, versions.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *tile = new IconTile(m_accent, this);
    m_tile = tile;
    // The glyph is a plain child of the tile with no layout, so it is centred by hand. Both sizes
    // are fixed by this point: a glyph hinting 28 wide would sit at (58 - 28) / 2 = 15.
    m_tileGlyph = new GlyphLabel(forced ? QStringLiteral("warning") : QStringLiteral("system_update"), 28, m_accent, tile);
    m_tileGlyph->move((tile->width() - m_tileGlyph->sizeHint().width()) / 2,
                      (tile->height() - m_tileGlyph->sizeHint().height()) / 2);
    header->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = plainLabel(forced ? QStringLiteral("تحديث إجباري مطلوب 🚨") : QStringLiteral("تحديث جديد متوفر ✨"),
                         TextStyle{forced ? QColor::fromRgba(0xFFFCA5A5) : QColor(Qt::white), 18, QFont::Bold});
    m_title->setWordWrap(true);
    // Each version is isolated together with its "v", so dots and digits are not reordered by the
    // right-to-left text around them.
    m_versions = plainLabel(QStringLiteral("الإصدار: ") + isolatedLeftToRight(QStringLiteral("v") + m_info.latestVersion)
                                + QStringLiteral("  •  الحالي: ")
                                + isolatedLeftToRight(QStringLiteral("v") + AppUpdateService::_installedPackageVersion),
                            TextStyle{QColor::fromRgba(0xFF94A3B8), 12});
    titles->addWidget(m_title);
    titles->addWidget(m_versions);
    header->addLayout(titles, 1);
    column->addLayout(header);

    if (forced) {
        QVBoxLayout *inner = nullptr;
        m_notice = toneBox(QColor::fromRgba(kForcedRed), inner);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new GlyphLabel(QStringLiteral("lock_clock"), 20, QColor::fromRgba(0xFFFCA5A5)), 0, Qt::AlignTop);
        row->addWidget(wrappedLabel(QStringLiteral("هذا التحديث إلزامي لضمان استمرار عمل محرك التحميل بأمان واستقرار."),
                                    TextStyle{QColor::fromRgba(0xFFFECACA), 12.5}, Qt::AlignLeading | Qt::AlignVCenter),
                       1);
        inner->addLayout(row);
        column->addWidget(m_notice);

        // 1400 ms each way, ease-in-out, 1.0 to 1.08.
        m_pulse = new WhileVisibleAnimation(this, 2800, this);
        // One loop covers both directions: the phase rises to 1 at the midpoint and falls back. A
        // value of 0.25 gives phase 0.5 and scale 1.04, 0.5 gives 1.08, and 0.75 is 1.04 again.
        // The lambda captures the local tile because m_tile is typed as a plain QWidget without
        // setScale.
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this, tile](const QVariant &value) {
            const double t = value.toDouble();
            const double phase = t < 0.5 ? t * 2 : (1 - t) * 2;
            m_pulseScale = 1.0 + 0.08 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(phase);
            tile->setScale(m_pulseScale);
        });
        m_pulse->setRunning(true);
    }

    // Release notes.
    {
        auto *notesBox = new QWidget;
        notesBox->setObjectName(QStringLiteral("notesBox"));
        notesBox->setAttribute(Qt::WA_StyledBackground);
        notesBox->setStyleSheet(QStringLiteral("#notesBox { background: #14FFFFFF; border-radius: 12px; }"));
        auto *notesColumn = new QVBoxLayout(notesBox);
        notesColumn->setContentsMargins(12, 10, 12, 10);
        notesColumn->setSpacing(6);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(6);
        const QColor amber = QColor::fromRgba(AppPalette::amber);
        heading->addWidget(new GlyphLabel(QStringLiteral("auto_awesome"), 16, amber));
        heading->addWidget(plainLabel(QStringLiteral("ما الجديد في هذا التحديث؟"), TextStyle{amber, 13, QFont::Bold}), 1);
        notesColumn->addLayout(heading);
        m_notes = wrappedLabel(m_info.releaseNotes, TextStyle{QColor::fromRgba(0xFFCBD5E1), 12.5},
                               Qt::AlignLeading | Qt::AlignTop);
        m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the label follow the viewport's width, so its text wraps there and long notes
        // scroll vertically only.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        scroll->setWidget(m_notes);
        notesColumn->addWidget(scroll);
        // Caps heading and notes together; longer notes scroll instead of pushing the buttons
        // down.
        notesBox->setMaximumHeight(140);
        column->addWidget(notesBox);
    }

    // Download progress.
    {
        QVBoxLayout *inner = nullptr;
        m_progressBox = toneBox(m_accent, inner);
        auto *top = new QHBoxLayout;
        m_percent = plainLabel({}, TextStyle{Qt::white, 12.5, QFont::DemiBold});
        m_speed = plainLabel({}, TextStyle{QColor::fromRgba(0xFF94A3B8), 12});
        top->addWidget(m_percent, 1);
        top->addWidget(m_speed);
        inner->addLayout(top);
        // A forced dialog's bar has its own colour, apart from the red accent of the box around
        // it; otherwise bar and accent are the same violet.
        m_bar = new UpdateProgressBar(QColor::fromRgba(forced ? 0xFFF97316 : kViolet));
        inner->addWidget(m_bar);
        auto *bottom = new QHBoxLayout;
        m_sizes = plainLabel({}, TextStyle{QColor::fromRgba(0xFF94A3B8), 11.5});
        m_eta = plainLabel({}, TextStyle{QColor::fromRgba(0xFF94A3B8), 11.5});
        bottom->addWidget(m_sizes, 1);
        bottom->addWidget(m_eta);
        inner->addLayout(bottom);
        column->addWidget(m_progressBox);
    }

    // Result boxes.
    {
        QVBoxLayout *inner = nullptr;
        const QColor green = QColor::fromRgba(AppPalette::green);
        m_successBox = toneBox(green, inner);
        m_success = wrappedLabel({}, TextStyle{QColor::fromRgba(0xFF6EE7B7), 12.5, QFont::DemiBold});
        inner->addWidget(m_success);
        m_openFolder = new AppOutlinedButton(AppOutlinedButton::Options{
            .label = QStringLiteral("فتح مجلد التحديث"),
            .onTap = [this] { openExtractedFolder(); },
            .icon = QStringLiteral("folder_open"),
            .borderColor = withOpacity(green, 45),
            .labelColor = QColor::fromRgba(0xFF6EE7B7),
            .height = 36,
        });
        inner->addWidget(m_openFolder);
        column->addWidget(m_successBox);

        // toneBox redirects inner to the new box's column, so the widgets of the success box must
        // have been added before this call.
        m_errorBox = toneBox(QColor::fromRgba(kForcedRed), inner);
        m_error = wrappedLabel({}, TextStyle{QColor::fromRgba(0xFFFCA5A5), 12.5});
        inner->addWidget(m_error);
        column->addWidget(m_errorBox);
    }

    // Buttons: "later" and the main button, twice as wide.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Closability is checked at the tap, not at construction, because a download can start in
    // between. Outside a modal route the tap does nothing.
    m_later = new AppOutlinedButton(AppOutlinedButton::Options{
        .label = QStringLiteral("لاحقاً"),
        .onTap = [this] {
            if (isClosable())
                if (ModalRoute *route = ModalRoute::of(this))
                    route->dismiss();
        },
        .height = 46,
    });
    // Created empty on purpose: its label, icon and action depend on the state and are set by
    // applyState.
    m_main = new AppLuxuryButton(AppLuxuryButton::Options{});
    buttons->addWidget(m_later, 1);
    buttons->addWidget(m_main, 2);
    column->addLayout(buttons);

    // The running download must be read into the state first, so that the first applyState already
    // shows its progress and hides "later".
    followRunningDownload();
    applyState();
}

// The one place where state reaches the widgets; code that changes m_state has to call it
// afterwards. It can be called repeatedly, as it sets each value anew and keeps nothing between
// calls.
void UpdateDialogContent::applyState()
{
    const UpdateDialogState &s = m_state;
    m_progressBox->setVisible(s.isDownloading);
    if (s.isDownloading) {
        // The cast cuts decimals off, so 0.996 reads 99% and 100% appears only once the fraction
        // reaches 1.
        m_percent->setText(QStringLiteral("جاري التنزيل الداخلي... ") + QString::number(int(s.progress * 100))
                           + QStringLiteral("%"));
        m_speed->setText(isolateLeftToRightRuns(s.speedText));
        m_bar->setProgress(s.progress);
        // Zero, the value before the first report, and a negative total both take the wording for
        // an unknown size.
        m_sizes->setText(s.totalBytes > 0 ? megabytes(s.receivedBytes) + QStringLiteral(" من ") + megabytes(s.totalBytes)
                                          : megabytes(s.receivedBytes) + QStringLiteral(" من حجم غير معروف"));
        m_eta->setText(s.etaText);
        m_eta->setVisible(!s.etaText.isEmpty());
    }
    m_successBox->setVisible(s.successMessage.has_value());
    m_success->setText(s.successMessage.value_or(QString()));
    // Needs a message as well as a folder: a result that launched an installer has a message but
    // may have no folder to open.
    m_openFolder->setVisible(s.successMessage && s.extractedPath && !s.extractedPath->isEmpty());
    m_errorBox->setVisible(s.errorMessage.has_value());
    m_error->setText(s.errorMessage.value_or(QString()));
    // The same condition as isClosable, so the button is there exactly when it would work. While
    // it is hidden the main button takes the whole row.
    m_later->setVisible(!m_forced && !s.isDownloading);

    const QString platform = AppVersionInfo::desktopPlatformName();
    AppLuxuryButton::Options main{
        .label = s.isDownloading ? QStringLiteral("جاري التحميل والتثبيت...")
                                 : (m_forced ? QStringLiteral("تحديث وتثبيت الآن (") + platform + QStringLiteral(")")
                                             : QStringLiteral("تحديث الآن (") + platform + QStringLiteral(")")),
        .onTap = s.isDownloading ? std::function<void()>() : [this] { _startDownload(); },
        .icon = s.isDownloading ? QStringLiteral("hourglass_top") : QStringLiteral("download"),
        .color = m_accent,
        .secondColor = m_accent.darker(135),
        .height = 46,
    };
    m_main->setOptions(main);
}

void UpdateDialogContent::handleBackRequest()
{
    // A refused request is simply dropped: the dialog stays while it is forced or a download is
    // running.
    if (isClosable())
        if (ModalRoute *route = ModalRoute::of(this))
            route->dismiss();
}

bool UpdateDialogContent::eventFilter(QObject *watched, QEvent *event)
{
    // The route's barrier: a click outside the card closes it only when the
    // dialog may be closed.
    ModalRoute *route = ModalRoute::of(this);
    // Works only after the presenter has installed this object as a filter on the route.
    // geometry() is in the parent's coordinates and the mouse position in the route's, so the
    // comparison relies on the card lying directly in the route.
    if (watched == route && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool outside = !geometry().contains(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress)
            m_barrierPressed = outside;
        else if (mouse->button() == Qt::LeftButton) {
            // Press and release must both fall outside the card. Selecting text in the notes and
            // letting go over the barrier therefore closes nothing, as that press was recorded as
            // inside.
            if (m_barrierPressed && outside && isClosable())
                route->dismiss();
            m_barrierPressed = false;
        }
    }
    // The events are only observed, not consumed, so the route still handles them.
    return QWidget::eventFilter(watched, event);
}

void UpdateDialogContent::followRunningDownload()
{
    // Called from the constructor before applyState, so it only fills the state. With no download
    // running it leaves the defaults and connects nothing.
    UpdateDownloadMonitor &monitor = UpdateDownloadMonitor::instance();
    if (!monitor.isRunning())
        return;
    const UpdateDownloadMonitor::Progress &last = monitor.lastProgress();
    m_state.isDownloading = true;
    m_state.progress = last.fraction;
    m_state.receivedBytes = last.received;
    m_state.totalBytes = last.total;
    m_state.speedText = last.speedText.isEmpty() ? QStringLiteral("جاري الاتصال...") : last.speedText;
    m_state.etaText = last.etaText;
    // The download was started by an earlier dialog: its events come through
    // the monitor until it ends.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    // The three handlers share one connection list, and whichever ending comes first cuts them
    // all. Otherwise a retry from this dialog could be reported both by its own callbacks and by
    // the monitor.
    const auto stop = [connections] {
        for (const QMetaObject::Connection &connection : *connections)
            QObject::disconnect(connection);
    };
    // With this dialog as the receiver, Qt drops the connection when the dialog is destroyed, even
    // in mid-download.
    connections->append(connect(&monitor, &UpdateDownloadMonitor::progressed, this, [this, &monitor] {
        const UpdateDownloadMonitor::Progress &p = monitor.lastProgress();
        showProgress(p.received, p.total, p.fraction, p.speedText, p.etaText);
    }));
    connections->append(connect(&monitor, &UpdateDownloadMonitor::completed, this,
                                [this, stop](const UpdateDownloadResult &result) {
                                    stop();
                                    showCompleted(result);
                                }));
    connections->append(connect(&monitor, &UpdateDownloadMonitor::failed, this, [this, stop](const QString &message) {
        stop();
        showFailed(message);
    }));
}

void UpdateDialogContent::_startDownload()
{
    // Also covers a dialog that is following a download begun elsewhere, since that sets the same
    // flag.
    if (m_state.isDownloading)
        return;
    m_state.isDownloading = true;
    // Results of an earlier attempt are cleared so that their boxes disappear on a retry.
    // applyState runs before the task starts, so "later" and the main button's action are already
    // gone when the first callback comes.
    m_state.errorMessage.reset();
    m_state.extractedPath.reset();
    m_state.successMessage.reset();
    m_state.progress = 0;
    m_state.receivedBytes = 0;
    m_state.totalBytes = 0;
    m_state.speedText = QStringLiteral("جاري الاتصال...");
    m_state.etaText.clear();
    applyState();

    // The download outlives a dialog that goes: its callbacks then do nothing.
    const QPointer<UpdateDialogContent> self(this);
    // The task is detached and not owned by the dialog, so closing the dialog does not cancel it.
    // The callbacks must keep going through the guarded pointer; a plain this could dangle.
    startDetached(AppUpdateService::instance().downloadAndInstallUpdate(
                      m_info.desktopDownloadUrl(), m_info.latestVersion,
                      [self](qint64 received, qint64 total, double fraction, QString speed, QString eta) {
                          if (self)
                              self->showProgress(received, total, fraction, std::move(speed), std::move(eta));
                      },
                      [self](UpdateDownloadResult result) {
                          if (self)
                              self->showCompleted(result);
                      },
                      [self](QString message) {
                          if (self)
                              self->showFailed(message);
                      }),
                  "the update package download");
}

void UpdateDialogContent::showProgress(qint64 received, qint64 total, double fraction, QString speedText,
                                       QString etaText)
{
    // Used both by the dialog's own download and by one followed through the monitor. It leaves
    // isDownloading alone, as both paths set it before any progress arrives.
    m_state.receivedBytes = received;
    m_state.totalBytes = total;
    m_state.progress = fraction;
    m_state.speedText = std::move(speedText);
    m_state.etaText = std::move(etaText);
    applyState();
}

void UpdateDialogContent::showCompleted(const UpdateDownloadResult &result)
{
    // Clearing the flag brings the main button back and makes an unforced dialog closable again.
    // The folder is stored even when there is no message, but its button then stays hidden.
    m_state.isDownloading = false;
    m_state.extractedPath = result.extractedDir;
    m_state.successMessage = successMessageFor(result);
    applyState();
}

std::optional<QString> UpdateDialogContent::successMessageFor(const UpdateDownloadResult &result)
{
    // The text tells the user to go to the update folder, so an "EXTRACTED" reply without a folder
    // path gets no message.
    if (result.status == QLatin1String("EXTRACTED") && result.extractedDir && !result.extractedDir->isEmpty())
        return QStringLiteral("تم تنزيل وفك ضغط التحديث بنجاح! يرجى إغلاق التطبيق واستبدال الملفات أو التشغيل من مجلد التحديث.");
    if (result.status == QLatin1String("LAUNCHED"))
        return QStringLiteral("تم تنزيل التحديث وتشغيل المثبّت بنجاح.");
    // "OPENED": the file went to its default program; the dialog returns to idle.
    return std::nullopt;
}

void UpdateDialogContent::showFailed(const QString &message)
{
    // The main button becomes active again, so pressing it retries. The message stays until that
    // next start clears it.
    m_state.isDownloading = false;
    m_state.errorMessage = message;
    applyState();
}

void UpdateDialogContent::openExtractedFolder()
{
    // The path is optional and may be empty, so it is checked here as well as when the button is
    // shown.
    if (!m_state.extractedPath || m_state.extractedPath->isEmpty())
        return;
    QVariantMap arguments{{QStringLiteral("path"), *m_state.extractedPath}};
    startDetached(PlatformBridge::instance().invoke(QStringLiteral("openFolder"), std::move(arguments)),
                  "opening the update folder");
}

void UpdateDialogContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QList<QColor> violets{QColor::fromRgba(0xFF241B45), QColor::fromRgba(0xFF161331), QColor::fromRgba(0xFF0D0B1F)};
    // The gradient goes first without a border; the glow and frame are laid over it with the same
    // radius of 24, so the edges coincide.
    GlassPainting::paintRoundedBox(painter, box, 24, GlassPainting::diagonalGradient(box, violets), Qt::transparent, 0);
    // The accent's glow from the top edge, then the accent frame.
    QRadialGradient glow(QPointF(box.center().x(), box.top()), box.width() * 0.55);
    glow.setColorAt(0, withOpacity(m_accent, 26));
    glow.setColorAt(1, Qt::transparent);
    GlassPainting::paintRoundedBox(painter, box, 24, glow, withOpacity(m_accent, 55), 1.2);
}

// ------------------------------------------------------------ presenter

void UpdateDialogScreens::showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced)
{
    // A null context and a context without a navigator end the same way: the service is told that
    // the dialog closed, although none opened.
    AppNavigator *navigator = context ? AppDialogs::rootNavigator(context) : nullptr;
    if (!navigator) {
        // Nothing shown: the gate must open again (not forced, so no re-show loop).
        AppUpdateService::instance().updateDialogClosed(false);
        return;
    }
    auto *content = new UpdateDialogContent(info, forced);
    ModalRoute *route = navigator->openRoute(content, UpdateDialogContent::routeOptions());
    // Without this filter barrier clicks would do nothing, because the route's own barrier
    // dismissal is switched off.
    route->installEventFilter(content);
    m_open = content;
    // The route closing and the content going away both report; only the first counts.
    auto reported = std::make_shared<bool>(false);
    // A late report of a dialog already replaced by a newer one leaves the
    // newer one's gate alone.
    const QObject *mine = content;
    // The address in mine is only compared, never dereferenced, as the content may already be
    // gone. Normally the route's end reports first and the later destruction finds the flag set.
    // The flag is set even when a newer dialog is open, so that report is dropped for good. The
    // captured this requires the presenter to outlive both senders.
    const auto report = [this, reported, forced, mine] {
        if (std::exchange(*reported, true) || (m_open && m_open != mine))
            return;
        AppUpdateService::instance().updateDialogClosed(forced);
    };
    const std::shared_ptr<RouteResult> result = route->result();
    QObject::connect(result.get(), &RouteResult::done, result.get(), report);
    // Covers content destroyed without its route reporting an end. By then m_open has cleared
    // itself if it pointed here, so the report still passes the check for a newer dialog.
    QObject::connect(content, &QObject::destroyed, report);
}

void UpdateDialogScreens::closeUpdateDialog()
{
    // m_open is a guarded pointer and turns null once the content is deleted, so a call after
    // closing does nothing.
    if (!m_open)
        return;
    // Does not ask isClosable: this is the program's way to close the dialog, and it works for a
    // forced one or during a download too.
    if (ModalRoute *route = ModalRoute::of(m_open))
        route->dismiss();
}
