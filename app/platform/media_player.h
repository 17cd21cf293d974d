#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The media playback component as the splitter editor uses it: open a local
// file without playing it, play, pause, seek to a millisecond, read the
// current state, and streams of position, playing flag and duration.
// Deleting the player disposes of it without waiting; it then emits nothing.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        qint64 positionMs = 0;
        bool playing = false;
        qint64 durationMs = 0;
    };

    using QObject::QObject;

    virtual State state() const = 0;
    // True once the file is loaded; false on an error or when it is not ready in time.
    virtual QCoro::Task<bool> open(QString localPath) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    // The widget that shows the frames (the video controller's view), owned
    // by the caller; it must not outlive the player.
    virtual QWidget *createVideoSurface(QWidget *parent) = 0;

signals:
    void positionChanged(qint64 positionMs);
    void playingChanged(bool playing);
    void durationChanged(qint64 durationMs);
};

using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;
