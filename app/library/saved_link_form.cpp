/*
 * Builds the column of captions and fields that the link dialogs extend with their own saving. The
 * options decide whether the link can be edited and whether a paste button is added; the form
 * itself stores nothing and leaves it to its subclasses to read the fields and call
 * isAcceptedLink().
 */
#include "library/saved_link_form.h"

#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "platform/bidi_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    return plainLabel(text, {withOpacity(AppPalette::white, 75), 12.5, QFont::DemiBold}, parent);
}

} // namespace

SavedLinkForm::SavedLinkForm(Options options, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(options.linkCaption, this));
    AppTextField::Options link;
    link.hint = isolatedLeftToRight(QStringLiteral("https://..."));
    link.prefixIcon = QStringLiteral("link");
    link.enabled = options.linkEnabled;
    m_link = new AppTextField(link, this);
    m_link->setObjectName(QStringLiteral("linkField"));
    // An address reads from left to right even in a right-to-left interface, so the field does not
    // follow the direction of the surrounding form.
    m_link->setLayoutDirection(Qt::LeftToRight);
    m_link->setText(options.link);
    if (options.pasteButton) {
        AppFieldIconButton::Options paste;
        paste.icon = QStringLiteral("content_paste");
        paste.tooltip = QStringLiteral("لصق من الحافظة");
        paste.onTap = [this] {
            // Any text is taken here; the save checks the link.
            const QClipboard *clipboard = QGuiApplication::clipboard();
            // The pasted text replaces the whole field. A missing clipboard, or one holding no
            // text or just spaces, leaves the field as it is.
            const QString text = clipboard ? clipboard->text().trimmed() : QString();
            if (!text.isEmpty())
                m_link->setText(text);
        };
        auto *button = new AppFieldIconButton(paste);
        button->setObjectName(QStringLiteral("pasteButton"));
        m_link->setSuffix(button);
    }
    column->addWidget(m_link);
    column->addSpacing(6);
    column->addWidget(caption(QStringLiteral("تسمية الرابط (اختياري):"), this));
    AppTextField::Options label;
    label.hint = QStringLiteral("مثال: تلاوة خاشعة، آية كريمة، درس نافع...");
    label.prefixIcon = options.labelIcon;
    m_label = new AppTextField(label, this);
    m_label->setObjectName(QStringLiteral("labelField"));
    m_label->setText(options.label);
    column->addWidget(m_label);
}

bool SavedLinkForm::isAcceptedLink(const QString &link)
{
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
}
