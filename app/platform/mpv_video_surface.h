#pragma once

#include <QMutex>
#include <QOpenGLWidget>
#include <QPointer>

#include <memory>

class MpvCore;
struct mpv_render_context;

// The frames of an mpv core drawn through libmpv's render API into the
// widget's default framebuffer. Update requests come from an mpv thread and
// are queued to the UI thread. The render context is freed (its GL context
// current) before the core goes: by the surface's end or the core's shutdown.
class MpvVideoSurface : public QOpenGLWidget
{
    Q_OBJECT
public:
    MpvVideoSurface(MpvCore *core, QWidget *parent = nullptr);
    ~MpvVideoSurface() override;

    void releaseRenderContext();
    bool hasRenderContext() const { return m_renderContext != nullptr; }

signals:
    // The render context exists: video can start.
    void renderContextReady();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // What the update callback may reach from an mpv thread.
    struct UpdateSink
    {
        QMutex mutex;
        QPointer<MpvVideoSurface> target;
    };
    static void onUpdate(void *sink);

    QPointer<MpvCore> m_core;
    mpv_render_context *m_renderContext = nullptr;
    std::unique_ptr<UpdateSink> m_sink;
};
