#pragma once

#include <QWidget>

#include <functional>

class AppPillButton;

// The row under the link field: save the link for later, and the list of
// saved links with its live count.
class HomeLinkActionsRow : public QWidget
{
    Q_OBJECT
public:
    explicit HomeLinkActionsRow(std::function<void()> onOpenSavedLinks, QWidget *parent = nullptr);

    // The field's text and the inspected title when the page was drawn.
    void setLink(const QString &linkText, const QString &mediaTitle);

    AppPillButton *saveButton() const { return m_save; }
    AppPillButton *listButton() const { return m_list; }

    static QString listLabel(qsizetype count);

private:
    void followSavedLinks();

    std::function<void()> m_onOpenSavedLinks;
    QString m_linkText;
    QString m_mediaTitle;
    AppPillButton *m_save;
    AppPillButton *m_list;
};
