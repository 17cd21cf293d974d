/*
 * Lets mpv paint into a Qt OpenGL widget. initializeGL creates the render context and announces
 * it, mpv's update callback schedules repaints through the sink, and paintGL renders into the
 * widget. releaseRenderContext takes this down again and may be called repeatedly, since it
 * returns early once no context is left.
 */
#include "platform/mpv_video_surface.h"

#include "platform/mpv_core.h"

#include <QOpenGLContext>

namespace {
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}
} // namespace

MpvVideoSurface::MpvVideoSurface(MpvCore *core, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_core(core)
    , m_sink(std::make_unique<UpdateSink>())
{
    m_sink->target = this;
    if (core)
        core->setSurface(this);
}

MpvVideoSurface::~MpvVideoSurface()
{
    releaseRenderContext();
}

void MpvVideoSurface::initializeGL()
{
    if (!m_core || m_core->isShuttingDown() || m_renderContext)
        return;
    mpv_opengl_init_params glInit{&procAddress, nullptr};
    const char *apiType = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(apiType)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (m_core->api().renderContextCreate(&m_renderContext, m_core->handle(), params) < 0) {
        m_renderContext = nullptr;
        return;
    }
    m_core->api().renderContextSetUpdateCallback(m_renderContext, &MpvVideoSurface::onUpdate, m_sink.get());
    emit renderContextReady();
}

void MpvVideoSurface::onUpdate(void *sink)
{
    auto *s = static_cast<UpdateSink *>(sink);
    // The lock keeps the target from being cleared between the test and the call.
    QMutexLocker lock(&s->mutex);
    if (s->target)
        QMetaObject::invokeMethod(s->target.data(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void MpvVideoSurface::paintGL()
{
    if (!m_renderContext || !m_core)
        return;
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels: 800 by 450 at a ratio of 1.5 gives 1200 by 675. QOpenGLWidget
    // draws into a framebuffer object of its own, so its id is asked for on each paint.
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    m_core->api().renderContextRender(m_renderContext, params);
}

void MpvVideoSurface::releaseRenderContext()
{
    {
        // Taking the lock waits out a callback in progress; later callbacks find no target and do
        // nothing.
        QMutexLocker lock(&m_sink->mutex);
        m_sink->target = nullptr;
    }
    if (!m_renderContext)
        return;
    // Taken from MpvApi because m_core may already be null here.
    const MpvApi *api = MpvApi::get();
    makeCurrent();
    api->renderContextSetUpdateCallback(m_renderContext, nullptr, nullptr);
    api->renderContextFree(m_renderContext);
    m_renderContext = nullptr;
    doneCurrent();
}
