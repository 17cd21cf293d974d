/*
 * Shows two equally stretched buttons, one opening the save sheet for the link last handed in, the
 * other calling the owner's callback. The count in the second label comes from the saved links
 * service, read once at construction and again on each change signal of its notifier.
 */
#include "home/home_link_actions_row.h"

#include "kit/app_buttons.h"
#include "library/save_link_sheet.h"
#include "services/saved_links_service.h"

#include <QHBoxLayout>

HomeLinkActionsRow::HomeLinkActionsRow(std::function<void()> onOpenSavedLinks, QWidget *parent)
    : QWidget(parent), m_onOpenSavedLinks(std::move(onOpenSavedLinks))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The lambda reads both members at the tap, so the sheet gets the values of the latest
    // setLink.
    m_save = new AppPillButton({QStringLiteral("حفظ الرابط"),
                                [this] { showSaveLinkSheet(this, m_mediaTitle, m_linkText); },
                                QStringLiteral("bookmark_add"), QColor::fromRgba(AppPalette::violet)},
                               this);
    m_list = new AppPillButton({listLabel(0),
                                [this] {
                                    if (m_onOpenSavedLinks)
                                        m_onOpenSavedLinks();
                                },
                                QStringLiteral("list_alt"), QColor::fromRgba(AppPalette::lilac)},
                               this);
    row->addWidget(m_save, 1);
    row->addWidget(m_list, 1);
    connect(&SavedLinksService::instance().linksNotifier, &ObservableBase::changed, this,
            &HomeLinkActionsRow::followSavedLinks);
    // The signal covers later changes only; without this call the label would keep its initial 0
    // until the next one.
    followSavedLinks();
}

QString HomeLinkActionsRow::listLabel(qsizetype count)
{
    return QStringLiteral("قائمة الروابط (") + QString::number(count) + QStringLiteral(")");
}

void HomeLinkActionsRow::setLink(const QString &linkText, const QString &mediaTitle)
{
    m_linkText = linkText;
    m_mediaTitle = mediaTitle;
}

void HomeLinkActionsRow::followSavedLinks()
{
    // Starting from the button's present options keeps its icon, colour and tap action.
    AppPillButton::Options options = m_list->options();
    options.label = listLabel(SavedLinksService::instance().links().size());
    m_list->setOptions(options);
}
