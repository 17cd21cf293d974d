#pragma once

#include "backend/device_message_dialogs.h"
#include "services/feedback_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class AppFieldIconButton;
class AppLuxuryButton;
class AppTextField;
class GlyphLabel;
class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QVBoxLayout;

// One sent message in the history: the kind and status pills, the message,
// the date and the administrators' reply.
class FeedbackItemCard : public QWidget
{
    Q_OBJECT
public:
    explicit FeedbackItemCard(const FeedbackItem &item, QWidget *parent = nullptr);

    struct Pill
    {
        QString label;
        QColor color;
    };
    static Pill kindPill(const QString &type);
    static Pill statusPill(const QString &status);

    QString kindLabel() const { return m_kind; }
    QString statusLabel() const { return m_status; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *replyLabel() const { return m_reply; } // null without a reply

private:
    QString m_kind;
    QString m_status;
    QLabel *m_message;
    QLabel *m_date;
    QLabel *m_reply = nullptr;
};

// "تأكيد الإرسال": closes its route with true on the confirm button; "تراجع",
// a tap outside and back close it without a value.
class FeedbackConfirmDialog : public DeviceDialogCard
{
    Q_OBJECT
public:
    explicit FeedbackConfirmDialog(QWidget *parent = nullptr);

    QWidget *cancelButton() const { return m_cancel; }
    QWidget *confirmButton() const { return m_confirm; }

    static ModalRouteOptions routeOptions();

private:
    QWidget *m_cancel;
    QWidget *m_confirm;
};

// "مركز الدعم والمقترحات": sends a problem report or an idea, one a day, and
// lists this device's messages with their review state.
class FeedbackScreen : public QWidget
{
    Q_OBJECT
public:
    // onMenu opens the home screen's drawer.
    explicit FeedbackScreen(std::function<void()> onMenu, QWidget *parent = nullptr);

    struct State
    {
        QString selectedType = QStringLiteral("bug");
        QString deviceId;
        QJsonObject deviceInfo;
        bool isLoading = true;
        bool isSubmitting = false;
        FeedbackCooldown cooldown = FeedbackCooldown::open();
        QList<FeedbackItem> myFeedback;
    };
    const State &state() const { return m_state; }

    // Reloads the device, the cooldown and the history. Of loads that overlap,
    // only the latest writes the page.
    QCoro::Task<> _initData();

    AppFieldIconButton *menuButton() const { return m_menu; }
    AppFieldIconButton *refreshButton() const { return m_refresh; }
    QLabel *statusTitle() const { return m_statusTitle; }
    QLabel *statusLine() const { return m_statusLine; }
    AppLuxuryButton *bugChoice() const { return m_bugChoice; }
    AppLuxuryButton *ideaChoice() const { return m_ideaChoice; }
    AppTextField *nameField() const { return m_name; }
    QPlainTextEdit *messageField() const { return m_message; }
    AppLuxuryButton *sendButton() const { return m_send; }
    QLabel *emptyHistory() const { return m_emptyHistory; }
    QList<FeedbackItemCard *> historyCards() const;

signals:
    // A load finished and was shown.
    void loaded();
    // A send ended (before the reload it starts).
    void submitted(bool ok);

private:
    QCoro::Task<> _confirmAndSubmit();
    QCoro::Task<> _executeSubmit();
    void selectType(const QString &type);
    void applyState();
    void rebuildHistory();

    State m_state;
    quint64 m_loadGeneration = 0;
    QStackedLayout *m_stack;
    AppFieldIconButton *m_menu;
    AppFieldIconButton *m_refresh;
    QWidget *m_statusCard;
    GlyphLabel *m_statusIcon;
    QLabel *m_statusTitle;
    QLabel *m_statusLine;
    AppLuxuryButton *m_bugChoice;
    AppLuxuryButton *m_ideaChoice;
    AppTextField *m_name;
    QPlainTextEdit *m_message;
    AppLuxuryButton *m_send;
    QLabel *m_emptyHistory;
    QWidget *m_emptyBox;
    QVBoxLayout *m_historyColumn;
};
