#include "library/save_link_sheet.h"

#include "platform/bidi_text.h"

#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "platform/detached_task.h"
#include "services/saved_links_service.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr QRgb redAccent = 0xFFFF5252;

QLabel *caption(const QString &text, QWidget *parent)
{
    return plainLabel(text, {withOpacity(AppPalette::white, 75), 12.5, QFont::DemiBold}, parent);
}

// The sheet's body, which also carries out its save.
class SaveLinkForm : public QWidget
{
public:
    SaveLinkForm(QWidget *context, const QString &label, const QString &link)
        : m_context(context)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(caption(QStringLiteral("رابط الوسائط:"), this));
        AppTextField::Options linkOptions;
        linkOptions.hint = isolatedLeftToRight(QStringLiteral("https://..."));
        linkOptions.prefixIcon = QStringLiteral("link");
        m_link = new AppTextField(linkOptions, this);
        m_link->setLayoutDirection(Qt::LeftToRight);
        m_link->setText(SavedLinkItem::cleanExtractUrl(link));
        column->addWidget(m_link);
        column->addSpacing(6);
        column->addWidget(caption(QStringLiteral("تسمية الرابط (اختياري):"), this));
        AppTextField::Options labelOptions;
        labelOptions.hint = QStringLiteral("مثال: تلاوة خاشعة، آية كريمة، درس نافع...");
        labelOptions.prefixIcon = QStringLiteral("edit_note");
        m_label = new AppTextField(labelOptions, this);
        m_label->setText(label);
        column->addWidget(m_label);
    }

    AppTextField *linkField() const { return m_link; }
    AppTextField *labelField() const { return m_label; }

    QCoro::Task<> save()
    {
        if (m_saving)
            co_return;
        const QString link = SavedLinkItem::cleanExtractUrl(m_link->text());
        if (link.isEmpty() || (!link.startsWith(QLatin1String("http://")) && !link.startsWith(QLatin1String("https://")))) {
            AppToast::show(this, QStringLiteral("يرجى إدخال رابط صحيح يبدأ بـ http أو https"),
                           {QColor::fromRgba(redAccent), QStringLiteral("error_outline")});
            co_return;
        }
        m_saving = true;
        QPointer<SaveLinkForm> self(this);
        const QPointer<QWidget> context = m_context;
        const QString label = m_label->text().trimmed();
        co_await SavedLinksService::instance().addLink(label, link);
        // The sheet closes only for a caller that is still there.
        if (!context)
            co_return;
        if (self)
            AppDialogs::close(self.data(), true);
        AppToast::show(context, QStringLiteral("تم حفظ الرابط بنجاح في ذاكرة الهاتف"),
                       {QColor::fromRgba(AppPalette::green), QStringLiteral("bookmark_added")});
    }

private:
    QPointer<QWidget> m_context;
    AppTextField *m_link;
    AppTextField *m_label;
    bool m_saving = false;
};

QCoro::Task<> runSheet(QWidget *context, QString label, QString link)
{
    auto *form = new SaveLinkForm(context, label, link);
    AppDialogOptions options;
    options.subtitle = QStringLiteral("يُحفظ في ذاكرة الهاتف الداخلية للرجوع إليه في أي وقت");
    options.maxWidth = 440;
    const QPointer<SaveLinkForm> body(form);
    options.actions = {
        new AppOutlinedButton({QStringLiteral("إلغاء"),
                               [body] {
                                   if (body)
                                       AppDialogs::close(body.data(), false);
                               },
                               QStringLiteral("close")}),
        new AppLuxuryButton({QStringLiteral("حفظ الرابط"),
                             [body] {
                                 if (body)
                                     body->save();
                             },
                             QStringLiteral("bookmark_added")}),
    };
    const QString icon = QStringLiteral("bookmark_border");
    const QString title = QStringLiteral("حفظ الرابط للتحميل لاحقاً");
    co_await AppDialogs::show<bool>(context, form, icon, title, std::move(options));
}

} // namespace

void showSaveLinkSheet(QWidget *context, QString initialLabel, QString initialLink)
{
    startDetached(runSheet(context, std::move(initialLabel), std::move(initialLink)), "the save-link sheet");
}
