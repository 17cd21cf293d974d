#include "telegram/telegram_auth_view.h"

#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "kit/glass_painting.h"
#include "telegram/telegram_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 440;

QColor accent()
{
    return QColor::fromRgba(TelegramColors::accent);
}

AppGlassTextField::Options fieldOptions()
{
    AppGlassTextField::Options options;
    options.accentColor = accent();
    options.height = 54;
    options.fontSize = 16;
    return options;
}

AppGlassButton *stepButton(const QString &label, std::function<void()> onTap)
{
    AppGlassButton::Options options;
    options.label = label;
    options.onTap = std::move(onTap);
    options.color = accent();
    options.foregroundColor = QColor::fromRgba(AppPalette::white);
    options.borderRadius = 16;
    options.height = 50;
    return new AppGlassButton(options);
}

// The red-tinted box of a notice or an error.
class MessageBox : public QWidget
{
public:
    explicit MessageBox(QLabel *label)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 44, 12);
        row->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red = QColor::fromRgba(TelegramColors::red);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        GlassPainting::paintRoundedBox(painter, box, 14, withOpacity(red, 12), withOpacity(red, 40), 1);
        const qreal x = layoutDirection() == Qt::RightToLeft ? width() - 26 : 26;
        GlassPainting::paintIcon(painter, QPointF(x, height() / 2.0), QStringLiteral("error_outline"), 20, red);
    }
};

QWidget *column(std::initializer_list<QWidget *> children, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

} // namespace

TelegramAuthView::TelegramAuthView(Handlers handlers, QWidget *parent) : QWidget(parent)
{
    const TextStyle titleStyle{QColor::fromRgba(AppPalette::white), 22, QFont::Bold};
    const TextStyle subtitleStyle{withOpacity(AppPalette::white, 62), 14};

    auto *title = plainLabel(QStringLiteral("تسجيل الدخول إلى تيليجرام"), titleStyle);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    m_subtitle = plainLabel(QString(), subtitleStyle);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);

    m_messageLabel = plainLabel(QString(), TextStyle{QColor::fromRgba(TelegramColors::red), 13.5, QFont::Medium});
    m_messageLabel->setWordWrap(true);
    m_messageBox = new MessageBox(m_messageLabel);

    // Step 0: the country code and the number, left to right.
    AppGlassTextField::Options country = fieldOptions();
    country.hint = QStringLiteral("963");
    auto *plus = plainLabel(QStringLiteral("+"), TextStyle{accent(), 18, QFont::Bold});
    country.prefix = plus;
    country.keyboardType = AppKeyboardType::Phone;
    country.textAlign = Qt::AlignCenter;
    m_countryCode = new AppGlassTextField(country);
    m_countryCode->setFixedWidth(92);

    AppGlassTextField::Options phone = fieldOptions();
    phone.hint = QStringLiteral("900000000");
    phone.suffix = new AppFieldIcon(QStringLiteral("phone"), withOpacity(accent(), 85));
    phone.keyboardType = AppKeyboardType::Phone;
    m_phone = new AppGlassTextField(phone);

    auto *numberRow = new QWidget;
    numberRow->setLayoutDirection(Qt::LeftToRight);
    auto *numberLayout = new QHBoxLayout(numberRow);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->setSpacing(10);
    numberLayout->addWidget(m_countryCode);
    numberLayout->addWidget(m_phone, 1);
    m_sendCode = stepButton(QStringLiteral("إرسال رمز التحقق"), handlers.onSendCode);
    m_phoneStep = column({numberRow, m_sendCode}, 18);

    // Step 1: the login code.
    AppGlassTextField::Options code = fieldOptions();
    code.hint = QStringLiteral("12345");
    code.label = QStringLiteral("رمز التحقق (OTP)");
    code.prefix = new AppFieldIcon(QStringLiteral("lock_clock"), withOpacity(accent(), 85));
    code.keyboardType = AppKeyboardType::Number;
    code.textAlign = Qt::AlignCenter;
    code.letterSpacing = 4;
    m_code = new AppGlassTextField(code);
    m_confirmCode = stepButton(QStringLiteral("تأكيد الدخول"), handlers.onSignIn);
    AppTextButton::Options change;
    change.label = QStringLiteral("تغيير رقم الهاتف");
    change.onTap = handlers.onChangePhone;
    m_changePhone = new AppTextButton(change);
    m_codeStep = column({m_code, m_confirmCode, m_changePhone}, 14);

    // Step 2: the two-step password.
    AppGlassTextField::Options password = fieldOptions();
    password.label = QStringLiteral("كلمة المرور الإضافية (2FA)");
    password.prefix = new AppFieldIcon(QStringLiteral("password"), withOpacity(accent(), 85));
    password.obscure = true;
    m_password = new AppGlassTextField(password);
    m_confirmPassword = stepButton(QStringLiteral("تأكيد كلمة المرور"), handlers.onSignIn);
    m_passwordStep = column({m_password, m_confirmPassword}, 18);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 36, 24, 36);
    layout->setSpacing(0);
    auto *logo = new TelegramLogoBadge(96);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(title);
    layout->addSpacing(10);
    layout->addWidget(m_subtitle);
    layout->addSpacing(26);
    layout->addWidget(m_messageBox);
    layout->addSpacing(16);
    for (QWidget *step : {m_phoneStep, m_codeStep, m_passwordStep})
        layout->addWidget(step);
    layout->addStretch(1);
    content->setMaximumWidth(kColumnWidth);

    auto *centred = new QWidget;
    auto *centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(content);

    auto *scroll = new QScrollArea;
    scroll->setWidget(centred);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    centred->setAutoFillBackground(false);
    AppTheme::styleSlimScrollBar(scroll->verticalScrollBar());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    apply();
}

void TelegramAuthView::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    apply();
}

void TelegramAuthView::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    apply();
}

QString TelegramAuthView::subtitle() const
{
    return m_subtitle->text();
}

QString TelegramAuthView::shownMessage() const
{
    return m_messageBox->isVisibleTo(this) ? m_messageLabel->text() : QString();
}

void TelegramAuthView::apply()
{
    static const QString subtitles[] = {
        QStringLiteral("يتيح لك الوصول للمجموعات والقنوات وتنزيل الوسائط المحمية مباشرة"),
        QStringLiteral("أدخل رمز التحقق الذي وصلك عبر تطبيق تيليجرام"),
        QStringLiteral("الحساب محمي بكلمة مرور إضافية للتحقق بخطوتين"),
    };
    const int shown = m_step == 0 || m_step == 1 ? m_step : 2;
    m_subtitle->setText(subtitles[shown]);
    m_messageLabel->setText(m_message);
    m_messageBox->setVisible(!m_message.isEmpty());
    m_phoneStep->setVisible(shown == 0);
    m_codeStep->setVisible(shown == 1);
    m_passwordStep->setVisible(shown == 2);
}
