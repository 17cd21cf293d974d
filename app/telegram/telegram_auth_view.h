#pragma once

#include <QWidget>

#include <functional>

class AppGlassButton;
class AppGlassTextField;
class AppTextButton;
class QLabel;

// The sign-in form of the Telegram page, in three steps: 0 the phone number,
// 1 the login code, any other value the two-step password. It draws what the
// page hands it and reports the buttons; the four fields hold the texts the
// page reads (its text-field controllers).
class TelegramAuthView : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void()> onSendCode;
        std::function<void()> onSignIn;
        std::function<void()> onChangePhone;
    };

    explicit TelegramAuthView(Handlers handlers, QWidget *parent = nullptr);

    void setStep(int step);
    void setMessage(const QString &message);
    int step() const { return m_step; }

    AppGlassTextField *countryCodeField() const { return m_countryCode; }
    AppGlassTextField *phoneField() const { return m_phone; }
    AppGlassTextField *codeField() const { return m_code; }
    AppGlassTextField *passwordField() const { return m_password; }

    AppGlassButton *sendCodeButton() const { return m_sendCode; }
    AppGlassButton *confirmCodeButton() const { return m_confirmCode; }
    AppGlassButton *confirmPasswordButton() const { return m_confirmPassword; }
    AppTextButton *changePhoneButton() const { return m_changePhone; }
    QString subtitle() const;
    // The message box's text while it shows, else empty.
    QString shownMessage() const;

private:
    void apply();

    int m_step = 0;
    QString m_message;
    QLabel *m_subtitle;
    QWidget *m_messageBox;
    QLabel *m_messageLabel;
    QWidget *m_phoneStep;
    QWidget *m_codeStep;
    QWidget *m_passwordStep;
    AppGlassTextField *m_countryCode;
    AppGlassTextField *m_phone;
    AppGlassTextField *m_code;
    AppGlassTextField *m_password;
    AppGlassButton *m_sendCode;
    AppGlassButton *m_confirmCode;
    AppGlassButton *m_confirmPassword;
    AppTextButton *m_changePhone;
};
