#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class AppBadgePill;
class AppGlassCard;
class QLabel;
class QVBoxLayout;

// Opens the About dialog as a modal route on the root navigator above
// context and returns at once.
void showAboutAppDialog(QWidget *context);

// The About dialog: the product, its installed version, its features, the
// developer's card that opens the developer site, and the update check that
// hands a found update to the update service's dialog. Its messages go to
// the bottom message bar, above it.
class AboutAppDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AboutAppDialog(QWidget *parent = nullptr);

    // The developer site of the build when it is an https address with a
    // host, else empty.
    static QString developerSite();
    static QString developerSiteHost();

    // The widgets the user sees, for tests.
    QWidget *closeButton() const { return m_closeButton; }
    QWidget *closeActionButton() const { return m_closeAction; }
    QWidget *checkUpdatesButton() const { return m_checkButton; }
    AppGlassCard *developerCard() const { return m_developerCard; }
    QWidget *siteBar() const { return m_siteBar; } // null without a developer site
    QString versionChipText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildIdentity();
    QWidget *buildQuickStatCard(const QString &label, const QString &value, const QString &icon);
    QWidget *buildFeatures();
    QWidget *buildFeatureRow(QRgb accent, const QString &description, const QString &icon, const QString &title);
    QWidget *buildDeveloperCard();
    QWidget *buildActions();
    void refreshVersion();
    void closeDialog();
    bool isShown() const;

    QCoro::Task<> checkUpdates();
    void openDeveloperWebsite();

    QVBoxLayout *m_identity = nullptr;
    AppBadgePill *m_versionChip = nullptr;
    QString m_versionText;
    QWidget *m_closeButton = nullptr;
    QWidget *m_closeAction = nullptr;
    QWidget *m_checkButton = nullptr;
    AppGlassCard *m_developerCard = nullptr;
    QWidget *m_siteBar = nullptr;
};
