#pragma once

#include <QObject>

#include <optional>

// Keeps the computer awake while active, through the session's screen saver
// service (org.freedesktop.ScreenSaver Inhibit). The calls never wait; without
// a session bus it does nothing.
class SleepInhibitor : public QObject
{
    Q_OBJECT
public:
    explicit SleepInhibitor(QString reason, QObject *parent = nullptr);
    ~SleepInhibitor() override;

    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    void release();

    QString m_reason;
    bool m_active = false;
    quint64 m_request = 0;          // counts requests, so a late answer to an old one is released
    std::optional<uint> m_cookie;
};
