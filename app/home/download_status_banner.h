#pragma once

#include <QWidget>

#include <functional>

class AppFieldIcon;
class AppFieldIconButton;
class AppTextBlock;

// The status line at the bottom of the main download page: an info look
// (violet) or an error look (red), the message, and a close glyph at the end.
// It takes no space while its message is empty.
class DownloadStatusBanner : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadStatusBanner(std::function<void()> onClose, QWidget *parent = nullptr);

    void setStatus(const QString &message, bool isError);
    QString message() const { return m_message; }
    bool isError() const { return m_isError; }

    struct Look
    {
        QColor tint;
        QColor border;
        QString icon;
        QColor iconColor;
        QColor textColor;
    };
    static Look lookFor(bool isError);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    bool m_isError = false;
    AppFieldIcon *m_icon = nullptr;
    AppTextBlock *m_text = nullptr;
    AppFieldIconButton *m_close = nullptr;
};
