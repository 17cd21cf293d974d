#pragma once

#include "platform/media_player.h"

#include <QList>
#include <QWidget>

// A player the test drives: requests complete at once and are recorded;
// runTo() plays forward in 40 ms steps while the player is playing.
class FakeMediaPlayer : public MediaPlayer
{
public:
    explicit FakeMediaPlayer(qint64 durationMs, bool opens = true)
        : m_durationMs(durationMs)
        , m_opens(opens)
    {
    }

    State state() const override { return m_state; }
    QCoro::Task<bool> open(QString) override
    {
        if (m_opens)
            m_state.durationMs = m_durationMs;
        co_return m_opens;
    }
    QCoro::Task<> play() override
    {
        ++plays;
        setPlaying(true);
        co_return;
    }
    QCoro::Task<> pause() override
    {
        ++pauses;
        setPlaying(false);
        co_return;
    }
    QCoro::Task<> seek(qint64 positionMs) override
    {
        seeks.append(positionMs);
        m_state.positionMs = positionMs;
        emit positionChanged(positionMs);
        co_return;
    }
    QWidget *createVideoSurface(QWidget *parent) override { return new QWidget(parent); }

    void reportDuration(qint64 durationMs)
    {
        m_state.durationMs = durationMs;
        emit durationChanged(durationMs);
    }
    // Plays on until the player stops or the position reaches toMs.
    void runTo(qint64 toMs)
    {
        while (m_state.playing && m_state.positionMs < toMs) {
            m_state.positionMs = std::min(toMs, m_state.positionMs + 40);
            emit positionChanged(m_state.positionMs);
        }
    }

    int plays = 0;
    int pauses = 0;
    QList<qint64> seeks;

private:
    void setPlaying(bool playing)
    {
        if (m_state.playing == playing)
            return;
        m_state.playing = playing;
        emit playingChanged(playing);
    }

    qint64 m_durationMs;
    bool m_opens;
    State m_state;
};
