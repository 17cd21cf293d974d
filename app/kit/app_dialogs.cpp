/*
 * Assembles a glass dialog from the caller's parts and opens it as a modal route on the outermost
 * navigator. The body and the buttons go into the dialog's options, and the route's shared result
 * travels back to the awaiting caller. The confirm question builds on the same path, with buttons
 * that find their route through the message body.
 */
#include "kit/app_dialogs.h"

#include "kit/app_buttons.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_text_block.h"

#include <QPointer>

ModalRouteOptions AppDialogs::routeOptions()
{
    ModalRouteOptions options;
    options.barrierColor = withOpacity(AppPalette::black, 75);
    options.barrierDismissible = true;
    options.backdropBlurSigma = 14;
    options.transition = RouteTransition::Fade;
    options.alignment = Qt::AlignCenter;
    options.margins = QMargins(18, 24, 18, 24);
    return options;
}

AppNavigator *AppDialogs::rootNavigator(const QWidget *context)
{
    AppNavigator *root = nullptr;
    // Searching on from the parent moves outward with each step, so the last navigator found is
    // the outermost; root stays null when there is none.
    for (AppNavigator *nav = AppNavigator::of(context); nav; nav = AppNavigator::of(nav->parentWidget()))
        root = nav;
    return root;
}

std::shared_ptr<RouteResult> AppDialogs::open(QWidget *context, QWidget *content, const QString &icon,
                                              const QString &title, AppDialogOptions options)
{
    AppNavigator *navigator = rootNavigator(context);
    if (!navigator) {
        // No dialog will take these widgets over, so they are deleted here. The result is
        // completed at once with an empty value, so that a caller awaiting it still resumes.
        delete content;
        qDeleteAll(options.actions);
        auto none = std::make_shared<RouteResult>();
        none->complete(QVariant());
        return none;
    }
    AppGlassDialog::Options dialog;
    dialog.title = title;
    dialog.subtitle = options.subtitle;
    dialog.icon = icon;
    dialog.content = content;
    dialog.actions = options.actions;
    dialog.isDanger = options.isDanger;
    dialog.showCloseButton = options.showCloseButton;
    dialog.maxWidth = options.maxWidth;
    return navigator->openRoute(new AppGlassDialog(std::move(dialog)), routeOptions())->result();
}

QCoro::Task<bool> AppDialogs::showConfirm(QWidget *context, QString confirmLabel, QString icon, QString message,
                                          QString title)
{
    auto *body = new AppTextBlock(message, TextStyle{QColor::fromRgba(AppPalette::dialogText), 13}, 1.5);
    // The taps reach the route through the body. Once the body is gone the pointer reads null and
    // close() just returns false.
    const QPointer<QWidget> inside(body);

    AppOutlinedButton::Options cancel;
    cancel.label = QStringLiteral("إلغاء");
    cancel.onTap = [inside] { close(inside.data(), false); };
    cancel.borderColor = withOpacity(AppPalette::white, 24);
    cancel.labelColor = withOpacity(AppPalette::white, 70);
    cancel.borderRadius = 12;
    cancel.height = 40;

    AppLuxuryButton::Options confirm;
    confirm.label = confirmLabel;
    confirm.onTap = [inside] { close(inside.data(), true); };
    confirm.isDanger = true;
    confirm.height = 40;
    confirm.borderRadius = 14;

    AppDialogOptions options;
    options.actions = {new AppOutlinedButton(std::move(cancel)), new AppLuxuryButton(std::move(confirm))};
    options.isDanger = true;
    QCoro::Task<std::optional<bool>> dialog = show<bool>(context, body, icon, title, std::move(options));
    const std::optional<bool> answer = co_await std::move(dialog);
    // Cancel answers false and a dismissal gives no value; both come out as false.
    co_return answer.has_value() && *answer;
}
