/*
 * Shows a dialog with a link and a label field and stores the result through SavedLinksService.
 * showSaveLinkSheet() starts runSheet() detached, which builds the form and waits for the dialog,
 * while the save button starts the form's save() as a second detached task. Form and caller can
 * both be destroyed while a task waits, so they are held through QPointer and tested before use.
 */
#include "library/save_link_sheet.h"

#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "library/saved_link_form.h"
#include "platform/detached_task.h"
#include "services/saved_links_service.h"

#include <QPointer>

namespace {

constexpr QRgb redAccent = 0xFFFF5252;

// The sheet's body, which also carries out its save.
class SaveLinkForm : public SavedLinkForm
{
public:
    SaveLinkForm(QWidget *context, const QString &label, const QString &link)
        : SavedLinkForm({QStringLiteral("رابط الوسائط:"), SavedLinkItem::cleanExtractUrl(link), true, false, label,
                         QStringLiteral("edit_note")}),
          m_context(context)
    {
    }

    QCoro::Task<> save()
    {
        if (m_saving)
            co_return;
        // The cleaned link is both what is checked and what is stored, so edits made in the field
        // pass through the same cleaning as the initial link.
        const QString link = SavedLinkItem::cleanExtractUrl(linkField()->text());
        if (!isAcceptedLink(link)) {
            AppToast::show(this, QStringLiteral("يرجى إدخال رابط صحيح يبدأ بـ http أو https"),
                           {QColor::fromRgba(redAccent), QStringLiteral("error_outline")});
            co_return;
        }
        // Set only after the check, so that a rejected link can be corrected and tried again, and
        // before the wait, so that a second tap does not add the link twice.
        m_saving = true;
        // These copies live in the coroutine's frame. After the wait the form may be gone, and
        // reading m_context through it would then be invalid.
        QPointer<SaveLinkForm> self(this);
        const QPointer<QWidget> context = m_context;
        const QString label = labelField()->text().trimmed();
        co_await SavedLinksService::instance().addLink(label, link);
        // The sheet closes only for a caller that is still there.
        if (!context)
            co_return;
        if (self)
            AppDialogs::close(self.data(), true);
        // Shown on the caller's widget, since the form has just been closed with its dialog.
        AppToast::show(context, QStringLiteral("تم حفظ الرابط بنجاح في ذاكرة الهاتف"),
                       {QColor::fromRgba(AppPalette::green), QStringLiteral("bookmark_added")});
    }

private:
    QPointer<QWidget> m_context;
    bool m_saving = false;
};

// The strings are taken by value because a coroutine keeps its parameters in its frame, while
// references could dangle once the starter has returned.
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
                                     startDetached(body->save(), "saving a link");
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
